#pragma once

#include "foundation/os/clock.h"

#include <cstdio>

class ZorvaneFrameData;

// The simulator may still be writing a cache file while it is rendered, and several loaders may want it at
// once. Each stage of getting hold of it is therefore tried 30 times, 200 ms apart. Nothing is logged.

/// How to pass the time between two tries.
using Pause = void (*)(int milliseconds);

/// Opens the file for reading; null on failure. Only a file that the system refuses as an invalid argument
/// is tried again, and with `failFast` not even that.
std::FILE* openCacheFile(const char* path, bool failFast, Pause pause = os::sleep);

/// Waits until no other thread of this process holds `path`, then takes a shared lock on the file. The
/// text of `path` must last until `unlockCacheFile`. After a failure the caller closes the file.
bool lockCacheFile(std::FILE* file, const char* path, Pause pause = os::sleep);

/// Flushes the file if the frame asks for it, unlocks it, closes it and lets other threads have `path`. It
/// does all of these whichever fails, and tells whether none did.
bool unlockCacheFile(const ZorvaneFrameData& frame, std::FILE* file, const char* path);

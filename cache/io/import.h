#pragma once

#include "cache/frame/read_result.h"

class ZorvaneFrameData;
namespace RuxUtils {
class ThreadManager;
}

// Both imports reset the frame and have their library fill it. They answer `libraryMissing` until
// `CacheIO::initImportLibraries` (cache/io/import_libraries.h) has made that library ready.

ReadResult importF3D(const char* path, ZorvaneFrameData* frame, const char* mappingText, bool headerOnly);

/// The frame's grids may stay inside the library. `threadManager` may be null.
ReadResult importVDB(const char* path, ZorvaneFrameData* frame, const char* mappingText, bool headerOnly,
                     RuxUtils::ThreadManager* threadManager);

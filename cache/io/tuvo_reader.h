#pragma once

#include "cache/frame/read_result.h"

class ZorvaneFrameData;

/// Resets the frame and reads a Tuvo file into it. Its grids, and particles that are stored in a chunk,
/// stay compressed until they are used. A frame whose read has failed keeps what was read so far, but no
/// grid data. `mappingText` may be null; see `parseChannelRemap`.
ReadResult ImportTuv(const char* path, ZorvaneFrameData* frame, bool failFast, bool headerOnly,
                     const char* mappingText);

#pragma once

#include "cache/frame/read_result.h"

class ZorvaneFrameData;

/// Reads only the header of a Tuvo, Field3D or OpenVDB file, as its extension says. The mapping is for the
/// import libraries; a Tuvo file is read without it.
ReadResult readFrameInfo(const char* path, ZorvaneFrameData* frame, const char* mappingText);

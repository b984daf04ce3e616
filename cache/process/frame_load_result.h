#pragma once

#include "foundation/zorutils/vocabulary.h"

#include <cstdint>

/// What became of a request for a frame. The values cross the library boundary.
enum class FrameLoadCode : int32_t {
    nothingLoaded = 0,
    /// The request was answered before: the loader holds its frame or, if it failed then, none.
    unchanged = 1,
    /// The earlier frame stands in for the blend; the message says why.
    blendFailed = 2,
    /// Loaded, but the particle systems that the message names have no IDs to blend by.
    missingIds = 3,
    /// Loaded, but the particle systems that the message names have no ages. Blending never asks for them.
    missingAges = 4,
    /// Loaded, but blended linearly for want of a grid velocity.
    missingVelocity = 5,
    loaded = 6,
    /// Nothing loaded: the file is incomplete, or in an unsupported format.
    damagedFile = 7,
};

struct FrameLoadResult {
    FrameLoadCode code = FrameLoadCode::loaded;
    ZorString message{};
};

inline FrameLoadResult blendOutOfMemory(const char* what) {
    return {FrameLoadCode::blendFailed,
            ZorString::format("Out of memory during frame blending - could not allocate %s", what)};
}

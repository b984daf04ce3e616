/*
 * Runs one blend in its constructor and keeps the blended frame with its result, so that a test
 * can then read single cells or whole channels.
 */
#pragma once

#include "cache/process/frame_blend.h"
#include "tests/support/frames.h"
#include "tests/support/grid_values.h"

namespace test {

/// The outcome of one blend of two frames.
struct Blended {
    Blended(ZorvaneFrameData& a, ZorvaneFrameData& b, float t, BlendMode mode = {}) {
        std::array<Vector*, GridChannels::storedCount> matches{};
        result = blendFrameData(a, b, frame, t, mode, matches);
        // The match buffers belong to the caller once the blend returns.
        for (Vector* buffer : matches) RuxUtils::heapFree(buffer);
    }

    float at(int channel, const Vec3i& cell) { return cellOf(frame.getChannel(channel), cell); }
    std::vector<float> cells(int channel) { return cellsOf(frame.getChannel(channel)); }

    ZorvaneFrameData frame;
    FrameLoadResult result;
};

} // namespace test

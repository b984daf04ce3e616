#pragma once

#include "cache/frame/frame_data.h"
#include "grid/samplers.h"

/// One of the two frames of a blend, and its place in the blended grid. The driver fetches the channels
/// that it needs; the jobs then read those without the frame's lock. Cells and points are the frame's own.
class BlendSource {
public:
    explicit BlendSource(ZorvaneFrameData& frame) : frame(frame) {}

    /// Decodes a channel. False when the frame lacks it, or has no cells.
    bool fetch(int channel) {
        const GridChannelProxy<float>& grid = frame.getChannel(channel);
        if (grid.present && frame.resolution.holds(Vec3i(0))) grids[channel] = &grid;
        return has(channel);
    }
    /// Fetches three channels in a row; true when all are there.
    bool fetchVector(int first) { return fetch(first) && fetch(first + 1) && fetch(first + 2); }

    bool has(int channel) const { return grids[channel] != nullptr; }
    bool hasVector(int first) const { return has(first) && has(first + 1) && has(first + 2); }
    bool holds(const Vec3i& cell) const { return frame.resolution.holds(cell); }

    // These three are for fetched channels.

    const GridChannelData<float>& grid(int channel) const { return *grids[channel]->data; }

    /// 0 outside the grid.
    float valueAt(int channel, const Vec3i& cell) const {
        return holds(cell) ? grid(channel).valueAt(frame.resolution.indexOf(cell)) : 0.0f;
    }

    /// Trilinear, and clamped to the grid.
    float sample(int channel, const Vector& p) const {
        constexpr uint32_t thisChannel = 1, noneWeighted = 0;
        constexpr int noWeight = 0;
        float value = 0.0f;
        sampleGridTrilinear(grids[channel], p, &value, 1, thisChannel, noneWeighted, noWeight);
        return value;
    }

    /// Three channels in a row; 0 for one that was not fetched, and outside the grid.
    Vector vectorAt(int first, const Vec3i& cell) const {
        Vector value{};
        for (int axis = 0; axis < 3; ++axis) {
            if (has(first + axis)) value[axis] = valueAt(first + axis, cell);
        }
        return value;
    }

    ZorvaneFrameData& frame;
    /// The blended cell on which the frame's first cell lies.
    Vec3i offset{};

private:
    std::array<const GridChannelProxy<float>*, GridChannels::storedCount> grids{};
};

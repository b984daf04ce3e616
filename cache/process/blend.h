#pragma once

#include "cache/process/blend_source.h"
#include "cache/process/frame_load_result.h"

#include <bit>
#include <optional>

/// What the stages of one blend work on.
struct Blend {
    /// The earlier frame and the later one.
    BlendSource a;
    BlendSource b;
    ZorvaneFrameData& result;
    /// The weight of `b`.
    float t;
    /// A bit for each grid channel that both frames have, and that is still to be made.
    uint32_t channels = 0;

    bool takesPart(int channel) const { return (channels & GridChannels::bit(channel)) != 0; }

    template <typename Visit>
    void forEachChannel(Visit visit) const {
        for (uint32_t rest = channels; rest != 0; rest &= rest - 1) visit(std::countr_zero(rest));
    }

    /// The cells of a channel that the blended frame has been given.
    float* resultCells(int channel) const { return result.channels[channel].data->cells.data(); }
};

/// What a stage answers: nothing, or the `blendFailed` result that ends the blend.
using BlendFailure = std::optional<FrameLoadResult>;

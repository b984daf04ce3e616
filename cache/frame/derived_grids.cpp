/*
 * Computes speed from velocity in parallel and splits packed colour words into separate red, green
 * and blue grids. Both write to `auxChannels`, from where the caller shares the results with the
 * visible channels. New colour grids are filled before they are put in place, so a failed
 * allocation changes none of them.
 */
#include "cache/frame/derived_grids.h"

#include "cache/frame/frame_data.h"
#include "cache/frame/packed_grids.h"
#include "foundation/zorutils/log.h"
#include "foundation/zorutils/parallel.h"

#include <bit>

using namespace GridChannels;

namespace {

class MTBuildScalarSpeedFromVelocity : public ZORUtils::ZorParallel {
public:
    explicit MTBuildScalarSpeedFromVelocity(ZorvaneFrameData& target) : frame(target) {}

    const char* getName() const override { return "MTBuildScalarSpeedFromVelocity"; }

    void doParallelJob(ZORUtils::Job& job) override {
        // The velocity comes from `channels`, where the frame's channel map has been applied,
        // while the result goes to `auxChannels`. Jobs own separate cell ranges; a velocity of (2,
        // 1, 2) gives speed 3.
        const GridChannelData<float>& x = *frame.channels[ChVelX].data;
        const GridChannelData<float>& y = *frame.channels[ChVelY].data;
        const GridChannelData<float>& z = *frame.channels[ChVelZ].data;
        GridChannelData<float>& speed = *frame.auxChannels[ChSpeed].data;
        for (int64_t i = job.begin; i < job.end; ++i) {
            speed.setValueAt(i, std::sqrt((sqr(y.valueAt(i)) + sqr(x.valueAt(i))) + sqr(z.valueAt(i))));
        }
    }

private:
    ZorvaneFrameData& frame;
};

/// A packed word holds blue in its lowest byte, then green, then red.
void unpackComponent(const GridChannelData<float>& packed, int channel, GridChannelData<float>& component) {
    constexpr float perLevel = 1.0f / 255.0f;
    // Red, green and blue have consecutive numbers, so the shifts are 16, 8 and 0. The word
    // 0x00FF8000 gives red 255, green 128 and blue 0, or 1.0, about 0.502 and 0.0.
    const int shift = 8 * (ChBlue - channel);
    for (int64_t i = 0, cells = component.res.cellCount(); i < cells; ++i) {
        // The float only carries the bits of the packed word, so they are reinterpreted and not
        // converted. The cast to 8 bits drops the components above.
        const auto level = static_cast<uint8_t>(std::bit_cast<uint32_t>(packed.valueAt(i)) >> shift);
        component.setValueAt(i, static_cast<float>(level) * perLevel);
    }
}

} // namespace

void buildSpeedFromVelocity(ZorvaneFrameData& frame) {
    if (!frame.auxChannels[ChSpeed].allocate(frame.resolution)) return;
    MTBuildScalarSpeedFromVelocity builder(frame);
    builder.setupThreads(ZORUtils::ZorParallel::allThreads);
    builder.splitRange(frame.resolution.cellCount());
    builder.run();
}

void expandPackedColor(ZorvaneFrameData& frame) {
    const std::span<GridChannelProxy<float>, 3> colors(&frame.auxChannels[ChRed], 3);
    if (std::ranges::all_of(colors, &GridChannelProxy<float>::present)) return;
    decodeStoredGrid(frame, ChRGB32);
    GridChannelProxy<float>& packed = frame.auxChannels[ChRGB32];
    if (!packed.present) return;

    GridChannelProxy<float> unpacked[3];
    for (int i = 0; i < 3; ++i) {
        // All missing grids are allocated before any is filled, so running out of memory leaves
        // the colours as they were.
        if (colors[i].present || unpacked[i].allocate(frame.resolution)) continue;
        logMessage("[ERROR] Out of memory during RGB32 channel decompression\n");
        return;
    }
    for (int i = 0; i < 3; ++i) {
        if (colors[i].present) continue;
        unpackComponent(*packed.data, ChRed + i, *unpacked[i].data);
        colors[i] = unpacked[i];
    }
    // The packed grid is released only after every missing colour has been taken from it.
    packed.release();
}

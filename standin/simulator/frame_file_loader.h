#pragma once

#include "cache/frame/frame_data.h"
#include "foundation/zorutils/frame_file_name.h"
#include "platform/simulator/frame_loader.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace standin {

/// The main plug-in's loader for the particle operators. It reads each frame afresh from its own file. A
/// frame that it does not hold, and a place that is not finite, throw.
class FrameFileLoader final : public FrameLoader {
public:
    int loadFrame(ZorvaneFrameData** out, int frameIndex, const char* cachePath, int64_t, bool, bool failFast,
                  bool, bool headerOnly, bool) override {
        requests.push_back(frameIndex);
        std::unique_ptr<ZorvaneFrameData> frame(new ZorvaneFrameData);
        if (!frame) throw std::bad_alloc();
        const ZorString file = makeFrameFileName(cachePath, frameIndex);
        const ReadResult result = frame->loadFile(file.ptr(), "", frameIndex, failFast, headerOnly);
        if (result != ReadResult::ok) return static_cast<int>(result);
        *out = held.emplace_back(std::move(frame)).get();
        return loaded;
    }

    void releaseFrame(ZorvaneFrameData* frame) override {
        if (std::erase_if(held, [frame](const auto& own) { return own.get() == frame; }) == 0)
            throw std::invalid_argument("releasing a frame that is not held");
    }

    GridChannelProxy<float>* getChannel(ZorvaneFrameData* frame, int channel) override {
        return &frame->getChannel(channel);
    }

    /// Leaves NaN in `out` when it fails, so that a caller who uses that shows up.
    int sampleChannel(ZorvaneFrameData* frame, const float gridPos[3], int channel, int components,
                      float* out) override {
        const Vector place(gridPos[0], gridPos[1], gridPos[2]);
        if (!isFinite(place)) throw std::invalid_argument("sampling at a place that is not finite");
        if (frame->sampleChannels(place, channel, components, out)) return 1;
        std::fill_n(out, components, std::numeric_limits<float>::quiet_NaN());
        return 0;
    }

    void getGridBounds(float out[6], ZorvaneFrameData* frame, int margin) override {
        for (int axis = 0; axis < 3; ++axis) {
            out[axis] = static_cast<float>(-margin);
            out[axis + 3] = static_cast<float>(frame->resolution[axis] - 1 + margin);
        }
    }

    /// The frame indices that were asked for, in order, whether they loaded or not.
    std::vector<int> requests;
    /// The frames that are loaded and not released.
    std::vector<std::unique_ptr<ZorvaneFrameData>> held;
};

} // namespace standin

#pragma once

#include <cstdint>

class ZorvaneFrameData;
template <typename T>
struct GridChannelProxy;

/// How the particle operators get at cache frames. The main plug-in owns it. Places are in cell coordinates.
class FrameLoader {
public:
    static constexpr int loaded = 0;

    /// Answers `loaded`, or why `out` got no frame. A frame lasts until it is released.
    virtual int loadFrame(ZorvaneFrameData** out, int frameIndex, const char* cachePath, int64_t reserved,
                          bool withGrids, bool failFast, bool exactFrameOnly, bool headerOnly,
                          bool isPrivate) = 0;
    virtual void releaseFrame(ZorvaneFrameData* frame) = 0;
    /// Readies a channel for sampling. The handle says whether the frame has it.
    virtual GridChannelProxy<float>* getChannel(ZorvaneFrameData* frame, int channel) = 0;
    /// Samples consecutive channels that have been readied. 0, with `out` perhaps unwritten, when it cannot.
    virtual int sampleChannel(ZorvaneFrameData* frame, const float gridPos[3], int channel, int components,
                              float* out) = 0;
    /// The least x, y and z of the grid, then the greatest.
    virtual void getGridBounds(float out[6], ZorvaneFrameData* frame, int margin) = 0;

protected:
    ~FrameLoader() = default;
};

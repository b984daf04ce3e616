#pragma once

#include <cstdint>
#include <limits>

/// The cache time that stands for "no frame".
inline constexpr int32_t noCacheTime = std::numeric_limits<int32_t>::min();

enum class AnimMode : int32_t { linear = 0, fixedFrame = 1, loop = 2 };

/// How a simulator plays its cache back. Lengths and times are in frames.
struct FrameTimeMapping {
    float playSpeed = 1.0f;
    /// The cache frame shown at scene frame `playAt`.
    int32_t inpOffset = 0;
    int32_t playAt = 0;
    /// In scene frames; 0 plays without end.
    int32_t inpLength = 0;
    /// The cache frame of `AnimMode::fixedFrame`.
    float t2f = 0.0f;
    AnimMode animMode = AnimMode::linear;
    /// Non-zero: outside its length, linear playback holds the first or last frame.
    int32_t loadNearest = 0;
    /// For how long the start of a loop fades in from the frames that follow its end.
    int32_t loopJoint = 0;
    int32_t reserved = 0;
};

/// Maps a scene time to a cache time, both in ticks, or to `noCacheTime`. Within a loop's joint `*outFade`
/// is the weight of cache frame `*outNext`; elsewhere it is -1. `mapping` is read only with `useMapping`.
int32_t timeToCacheFrame(int32_t time, int ticksPerFrame, bool useMapping, const FrameTimeMapping* mapping,
                         float* outFade, int32_t* outNext);

/*
 * Converts a scene time in ticks to a cache time in ticks by way of fractional frames.
 * timeToCacheFrame resets the fade outputs, lets mapFrame choose the playback mode, and rounds the
 * answer back to ticks. Only looped playback changes the fade outputs; only linear playback can
 * answer that there is no frame.
 */
#include "cache/loader/time_mapping.h"

#include "foundation/zorutils/vocabulary.h"

#include <optional>

namespace {

/// A shorter playback counts as one without end.
constexpr float shortestLength = 0.0001f;

/// Where a scene frame lies in the playback, and where the playback ends, in cache frames from its start.
struct Playback {
    float position;
    float length;

    // With playAt 10, playSpeed 2 and inpLength 20, scene frame 15 lies at position 10 of a
    // playback 40 cache frames long.
    Playback(float sceneFrame, const FrameTimeMapping& mapping)
        : position((sceneFrame - static_cast<float>(mapping.playAt)) * mapping.playSpeed),
          length(static_cast<float>(mapping.inpLength) * mapping.playSpeed) {}

    // A negative speed makes the length negative, so such a playback has no end either.
    bool ends() const { return length > shortestLength; }
};

std::optional<float> playOnce(float sceneFrame, const FrameTimeMapping& mapping) {
    Playback play(sceneFrame, mapping);
    // Both ends belong to the playback. The negated test also puts a NaN position outside.
    if (play.ends() && !(play.position >= 0.0f && play.position <= play.length)) {
        if (!mapping.loadNearest) return std::nullopt;
        play.position = clampOrLow(play.position, 0.0f, play.length);
    }
    return play.position + static_cast<float>(mapping.inpOffset);
}

/// A position just before the end of the loop counts as its start.
float wrapIntoLoop(float position, float length) {
    // fmod keeps the sign, so the first loop lifts negative positions: in a loop of 10, -3 becomes
    // 7. A position of 9.9995 is lowered to -0.0005 and then clamped to 0.
    constexpr float margin = 0.001f;
    position = std::fmod(position, length);
    while (position < margin) position += length;
    while (position >= length - margin) position -= length;
    return clampOrLow(position, 0.0f, length - margin);
}

float playInLoop(float sceneFrame, const FrameTimeMapping& mapping, float& fade, int32_t& next) {
    constexpr float shortestJoint = 0.000001f;
    const auto start = static_cast<float>(mapping.inpOffset);
    const Playback play(sceneFrame, mapping);
    if (!play.ends()) return play.position + start;

    const float position = wrapIntoLoop(play.position, play.length);
    const float joint = static_cast<float>(mapping.loopJoint) * mapping.playSpeed;
    // With a joint of 4 the weight falls from 1 at position 0 to 0.2 at position 4. Beyond the
    // joint the fade stays at -1.
    if (joint > shortestJoint && position <= joint) fade = 1.0f - position / (joint + 1.0f);
    // Counted in cache frames, not ticks: with start 100, length 20 and position 3, frame 103 is
    // shown and 123 fades out. It is set outside the joint too, where the fade of -1 marks it as
    // unused.
    next = toIntOrLowest(start + position + play.length);
    return position + start;
}

std::optional<float> mapFrame(float sceneFrame, const FrameTimeMapping& mapping, float& fade, int32_t& next) {
    switch (mapping.animMode) {
    case AnimMode::linear: return playOnce(sceneFrame, mapping);
    case AnimMode::fixedFrame: return mapping.t2f;
    case AnimMode::loop: return playInLoop(sceneFrame, mapping, fade, next);
    }
    // A mode outside the enum plays the cache unmapped.
    return sceneFrame;
}

} // namespace

int32_t timeToCacheFrame(int32_t time, int ticksPerFrame, bool useMapping, const FrameTimeMapping* mapping,
                         float* outFade, int32_t* outNext) {
    *outFade = -1.0f;
    *outNext = 0;
    const auto ticks = static_cast<float>(ticksPerFrame);
    const float sceneFrame = static_cast<float>(time) / ticks;
    const std::optional<float> frame =
        useMapping ? mapFrame(sceneFrame, *mapping, *outFade, *outNext) : sceneFrame;
    // Rounds to the nearest tick, halves upwards, for negative times as well. At 160 ticks a
    // frame, time 400 is scene frame 2.5; with an offset of 3 it becomes 5.5, or tick 880.
    return frame ? toIntOrLowest(std::floor(ticks * *frame + 0.5f)) : noCacheTime;
}

#pragma once

#include "cache/process/blend.h"

/// The particle systems of one name in the two frames of a blend, and the one made from them.
struct SystemPair {
    ZorvaneFramePartSys& a;
    ZorvaneFramePartSys& b;
    ZorvaneFramePartSys& result;

    bool bothHave(int channel) const { return a.hasChannel(channel) && b.hasChannel(channel); }
};

/// The words of one channel of a `SystemPair`, `components` for each particle.
struct ChannelWords {
    const float* a;
    const float* b;
    float* result;
    int64_t components;
};

/// Adds a channel that both sources have to the result, whose count must be set. Nothing comes back when
/// one of them lacks it or no particle is left; nor, with a line in the log, when its data cannot be had.
std::optional<ChannelWords> addBlendedChannel(const SystemPair& pair, int channel);

void logLostParticleChannel(int channel);

/// Makes the blended frame's systems, and calls `blendSystem` for those whose sources have their IDs.
FrameLoadResult blendSystemPairs(const Blend& blend, void (*blendSystem)(const Blend&, const SystemPair&));

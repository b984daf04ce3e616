/*
 * Pairs the particle systems that share a name in the two frames of a blend and sets up one result
 * system for each pair. A pair whose sources know only a count gets an averaged count and goes no
 * further; one that lacks IDs is reported in the load result. The rest go to the caller's
 * `blendSystem`, which can fill the result through `addBlendedChannel` once it has set the count.
 */
#include "cache/process/system_pair.h"

#include "foundation/zorutils/log.h"

#include <algorithm>

namespace {

/// In a header-only frame a system may know its count and nothing else.
bool hasCountOnly(const ZorvaneFramePartSys& system) {
    return system.numParticles > 0 && system.channelMask == 0;
}

// An empty system lacks nothing, so it does not turn the outcome into `missingIds`.
bool lacksIds(ZorvaneFramePartSys& system) {
    return system.numParticles > 0 && system.getIds().empty();
}

/// Names the new system, and tells whether there are particles to blend into it.
bool prepareBlendedSystem(const SystemPair& pair, FrameLoadResult& result) {
    pair.result.name = pair.a.name;
    if (hasCountOnly(pair.a) || hasCountOnly(pair.b)) {
        // Added in 64 bits, since the sum of two large counts may not fit in 32; counts of 5 and 8
        // give 6.
        pair.result.setNumParticles(
            static_cast<int32_t>((int64_t{pair.a.numParticles} + pair.b.numParticles) / 2));
        return false;
    }
    if (lacksIds(pair.a) || lacksIds(pair.b)) {
        // The code doubles as the sign that a name is already in the message, so it is tested
        // before it is set.
        if (result.code == FrameLoadCode::missingIds) result.message += ", ";
        result.code = FrameLoadCode::missingIds;
        result.message += pair.a.name;
        return false;
    }
    pair.result.tag = pair.a.tag;
    return true;
}

} // namespace

void logLostParticleChannel(int channel) {
    logMessage("[ERROR] Failed to allocate channel %d for blending particles!\n", channel);
}

std::optional<ChannelWords> addBlendedChannel(const SystemPair& pair, int channel) {
    const int components = ParticleChannels::storedComponents(channel);
    if (!pair.bothHave(channel) || components == 0 || pair.result.numParticles == 0) return std::nullopt;
    const float* a = pair.a.getChannelData(channel);
    const float* b = pair.b.getChannelData(channel);
    if (float* result = a && b ? pair.result.allocChannelData(channel) : nullptr)
        return ChannelWords{a, b, result, components};
    logLostParticleChannel(channel);
    return std::nullopt;
}

FrameLoadResult blendSystemPairs(const Blend& blend, void (*blendSystem)(const Blend&, const SystemPair&)) {
    const auto partnerOf = [&](const ZorvaneFramePartSys& system) {
        return blend.b.frame.findParticleSystem(system.getName());
    };
    // Counted with the same test as the loop below, so `next` stays within the array.
    const auto pairCount = std::ranges::count_if(blend.a.frame.particleSystems, partnerOf);
    if (!blend.result.setNumParticleSystems(static_cast<int>(pairCount)))
        return blendOutOfMemory("particle systems");

    FrameLoadResult result;
    ZorvaneFramePartSys* next = blend.result.particleSystems.data();
    for (ZorvaneFramePartSys& system : blend.a.frame.particleSystems) {
        ZorvaneFramePartSys* partner = partnerOf(system);
        if (!partner) continue;
        const SystemPair pair{system, *partner, *next++};
        if (prepareBlendedSystem(pair, result)) blendSystem(blend, pair);
    }
    return result;
}

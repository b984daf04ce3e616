/*
 * Fills each blended particle system with whole particles from one frame or the other, without
 * mixing their values. `findSurvivors` lists the indices to take from each frame, which settles
 * the size of the result. Each channel is then copied by the same two lists, earlier frame first,
 * so that a particle has the same index in all of them.
 */
#include "cache/process/particle_blend.h"

#include "cache/process/system_pair.h"
#include "foundation/ruxutils/seeded_random.h"

#include <cstring>

namespace {

using Indices = ZorArray<int32_t>;

template <typename Survives>
bool findSurvivors(ZorvaneFramePartSys& system, Survives survives, Indices& survivors) {
    const std::span<const int64_t> ids = system.getIds();
    for (size_t i = 0; i < ids.size(); ++i) {
        if (survives(particleLot(ids[i])) && !survivors.append(static_cast<int32_t>(i))) return false;
    }
    return true;
}

/// Returns the end of the words written.
float* copyParticles(const float* source, const Indices& particles, int64_t components, float* out) {
    for (const int32_t particle : particles) {
        std::memcpy(out, source + particle * components, static_cast<size_t>(components) * sizeof(float));
        out += components;
    }
    return out;
}

void carryPositions(float* begin, float* end, const ZorvaneFrameData& from, const ZorvaneFrameData& to) {
    const Transform toPosition = from.transform.inverse();
    for (Vector& p : std::span(reinterpret_cast<Vector*>(begin), reinterpret_cast<Vector*>(end)))
        p = to.transform.transformPoint(toPosition.transformPoint(p));
}

void selectParticles(const Blend& blend, const SystemPair& pair) {
    Indices fromA, fromB;
    // The two conditions are opposites, so an ID that both frames have comes from just one: with a
    // lot of 0.3 it is taken from the earlier frame at t = 0.2 and from the later at t = 0.3. The
    // subtraction tests whether the total fits without overflowing.
    if (!findSurvivors(
            pair.a, [&](float lot) { return blend.t < lot; }, fromA) ||
        !findSurvivors(
            pair.b, [&](float lot) { return blend.t >= lot; }, fromB) ||
        fromB.count() > std::numeric_limits<int32_t>::max() - fromA.count())
        return logLostParticleChannel(ParticleChannels::id);
    pair.result.setNumParticles(fromA.count() + fromB.count());

    // The viscosity, the last channel, is not taken along.
    for (int channel = 0; channel < ParticleChannels::viscosity; ++channel) {
        const std::optional<ChannelWords> words = addBlendedChannel(pair, channel);
        if (!words) continue;
        float* middle = copyParticles(words->a, fromA, words->components, words->result);
        float* end = copyParticles(words->b, fromB, words->components, middle);
        if (channel != ParticleChannels::position || blend.a.frame.transform == blend.b.frame.transform)
            continue;
        // The part before `middle` is still in the earlier frame's coordinates and the rest in the
        // later one's, so each is carried over with its own transform.
        carryPositions(words->result, middle, blend.a.frame, blend.result);
        carryPositions(middle, end, blend.b.frame, blend.result);
    }
}

} // namespace

float particleLot(int64_t id) {
    // Only the low 32 bits of the ID count, so IDs that differ just above them share a lot. A hash
    // of 0 gives 0 and one of UINT32_MAX gives 1.
    return static_cast<float>(particleHash(static_cast<uint32_t>(id)) * (1.0 / UINT32_MAX));
}

FrameLoadResult blendParticlesBySelection(const Blend& blend) {
    return blendSystemPairs(blend, selectParticles);
}

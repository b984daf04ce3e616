#include "cache/process/particle_blend.h"

#include "cache/process/system_pair.h"

#include <cstring>

namespace {

/// A blended particle's indices in the two systems.
struct Pairing {
    static constexpr int32_t none = -1;
    int32_t a;
    int32_t b;
};
using Pairings = ZorArray<Pairing>;

/// Walks a system in ascending order of its IDs.
class IdCursor {
public:
    explicit IdCursor(ZorvaneFramePartSys& system) : system(system), ids(system.getIds()) {}

    bool prepare() { return ids.empty() || system.buildIdOrder(); }
    bool isDone() const { return static_cast<size_t>(rank) == ids.size(); }
    int64_t id() const { return ids[static_cast<size_t>(system.particleAtRank(rank))]; }
    /// Returns the current particle's index, and moves on.
    int32_t take() { return system.particleAtRank(rank++); }

private:
    ZorvaneFramePartSys& system;
    const std::span<const int64_t> ids;
    int32_t rank = 0;
};

/// Lists the surviving particles. False when memory runs out.
bool pairByIds(const SystemPair& pair, float t, Pairings& pairings) {
    IdCursor a(pair.a), b(pair.b);
    if (!a.prepare() || !b.prepare()) return false;
    const bool canMoveAlone = pair.bothHave(ParticleChannels::velocity);
    while (!a.isDone() || !b.isDone()) {
        const bool isInA = !a.isDone() && (b.isDone() || a.id() <= b.id());
        const bool isInB = !b.isDone() && (a.isDone() || b.id() <= a.id());
        const bool survives =
            (isInA && isInB) ||
            (canMoveAlone && (isInA ? particleLot(a.id()) >= t : particleLot(b.id()) >= 1.0f - t));
        const Pairing pairing{isInA ? a.take() : Pairing::none, isInB ? b.take() : Pairing::none};
        if (survives && !pairings.append(pairing)) return false;
    }
    return true;
}

/// A lone particle keeps its own words, and so does the earlier of a pair unless they are floats.
void blendWords(const ChannelWords& words, const Pairings& pairings, float t, bool areFloats) {
    const int64_t n = words.components;
    float* out = words.result;
    for (const auto [a, b] : pairings) {
        if (areFloats && a != Pairing::none && b != Pairing::none) {
            for (int64_t i = 0; i < n; ++i) out[i] = mix(words.a[a * n + i], words.b[b * n + i], t);
        } else {
            std::memcpy(out, a != Pairing::none ? words.a + a * n : words.b + b * n,
                        static_cast<size_t>(n) * sizeof(float));
        }
        out += n;
    }
}

/// Estimates how far the particles that only one frame has are from where the other would have had them.
class LoneMotion {
public:
    enum class Side { onlyInA, onlyInB };

    LoneMotion(const Blend& blend, ZorvaneFramePartSys& system, Side side)
        : velocities(reinterpret_cast<const Vector*>(system.getChannelData(ParticleChannels::velocity))),
          frameStep(blend.a.frame.frameTimeStep), t(blend.t) {
        const FrameHeaderBlock& a = blend.a.frame.headerBlock;
        const FrameHeaderBlock& b = blend.b.frame.headerBlock;
        const bool isInA = side == Side::onlyInA;
        direction = isInA != (a.sequenceNumber > b.sequenceNumber) ? 1.0f : -1.0f;
        isNewborn = isInA != (a.sequenceNumber < b.sequenceNumber);
        interval = std::abs(b.frameTime - a.frameTime);
        if (isNewborn) ages = system.getChannelData(ParticleChannels::age);
    }

    /// A particle that dies between the frames goes on for a whole one. One born between them goes back
    /// to its birthplace, once t has passed its birth.
    Vector of(int32_t particle) const {
        if (!velocities) return {};
        if (!isNewborn) return direction * frameStep * velocities[particle];
        if (!ages || interval - ages[particle] > interval * t) return {};
        return direction * ages[particle] * velocities[particle];
    }

private:
    const Vector* velocities;
    const float* ages = nullptr;
    float frameStep;
    float t;
    float direction;
    bool isNewborn;
    double interval;
};

void blendPositions(const Blend& blend, const SystemPair& pair, const ChannelWords& words,
                    const Pairings& pairings) {
    const LoneMotion motionInA(blend, pair.a, LoneMotion::Side::onlyInA);
    const LoneMotion motionInB(blend, pair.b, LoneMotion::Side::onlyInB);
    const auto inA = [&](int32_t i) {
        return reinterpret_cast<const Vector*>(words.a)[i] + blend.a.offset.toVector();
    };
    const auto inB = [&](int32_t i) {
        return reinterpret_cast<const Vector*>(words.b)[i] + blend.b.offset.toVector();
    };
    auto* out = reinterpret_cast<Vector*>(words.result);
    for (const auto [a, b] : pairings) {
        const Vector from = a != Pairing::none ? inA(a) : inB(b) + motionInB.of(b);
        const Vector to = b != Pairing::none ? inB(b) : inA(a) + motionInA.of(a);
        *out++ = mix(from, to, blend.t);
    }
}

void pairParticles(const Blend& blend, const SystemPair& pair) {
    Pairings pairings;
    if (!pairByIds(pair, blend.t, pairings)) return logLostParticleChannel(ParticleChannels::id);
    pair.result.setNumParticles(pairings.count());
    for (int channel = 0; channel < ParticleChannels::count; ++channel) {
        const std::optional<ChannelWords> words = addBlendedChannel(pair, channel);
        if (!words) continue;
        if (channel == ParticleChannels::position)
            blendPositions(blend, pair, *words, pairings);
        else
            blendWords(*words, pairings, blend.t,
                       ParticleChannels::typeOf(channel) == ParticleChannels::Type::real);
    }
}

} // namespace

FrameLoadResult blendParticlesByPairing(const Blend& blend) {
    return blendSystemPairs(blend, pairParticles);
}

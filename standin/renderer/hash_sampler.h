#pragma once

#include "platform/renderer/core.h"

namespace standin {

/// A well-mixed word that depends on both.
constexpr uint32_t hashPair(uint32_t a, uint32_t b) {
    uint64_t bits = (uint64_t{a} << 32 | b) + 0x9E3779B97F4A7C15;
    bits = (bits ^ bits >> 30) * 0xBF58476D1CE4E5B9;
    bits = (bits ^ bits >> 27) * 0x94D049BB133111EB;
    return static_cast<uint32_t>(bits >> 32);
}

/// Random numbers that are a hash of sample index, draw count and dimension. It takes every sample that it is
/// asked for.
class HashSampler final : public RuxUtils::Sampler {
public:
    Color sampleColor(RuxUtils::AdaptiveColorSampler& integrand, RuxUtils::RuxoContext& context,
                      RuxUtils::RuxoContext& child, int32_t count, int32_t lightIndex,
                      float importance) override;
    float value(const RuxUtils::RuxoContext& context, int32_t dimension) override;
    float next(RuxUtils::SampleState& state) override;
    int32_t weighsLightSamples(const RuxUtils::RuxoContext&) override { return 0; }

    /// A state whose numbers have nothing to do with those of `state`, which moves on.
    static RuxUtils::SampleState branch(RuxUtils::SampleState& state) {
        return {state.index, hashPair(~state.index, state.draws++)};
    }
};

} // namespace standin

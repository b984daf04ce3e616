/*
 * Draws its numbers by hashing the sample index with a running draw count, so a sequence depends
 * on nothing but its state and can be repeated. sampleColor spreads its samples over equal parts
 * of the range 0 to 1, branches a child state for each and averages the results.
 */
#include "standin/renderer/hash_sampler.h"

#include "platform/renderer/light.h"

using namespace RuxUtils;

namespace standin {

namespace {

float toUnitInterval(uint32_t bits) {
    // Dropping 8 bits leaves 24, which a float holds exactly, so the largest result is 1 - 2^-24
    // and never 1.
    return static_cast<float>(bits >> 8) * 0x1p-24f;
}

} // namespace

Color HashSampler::sampleColor(AdaptiveColorSampler& integrand, RuxoContext& context, RuxoContext& child,
                               int32_t count, int32_t, float) {
    // Rounding can lift x to 1: with two samples, 1 + (1 - 2^-24) rounds to 2, and half of that is
    // 1.
    constexpr float belowOne = 1.0f - 0x1p-24f;
    const int32_t samples = std::max(count, 1);
    const float share = 1.0f / static_cast<float>(samples);
    Color sum{};
    for (int32_t i = 0; i < samples; ++i) {
        child.sample = branch(context.sample);
        const float x = (static_cast<float>(i) + next(context.sample)) * share;
        sum += integrand.sample(std::min(x, belowOne), context, child);
    }
    integrand.scale(share);
    return sum * share;
}

float HashSampler::value(const RuxoContext& context, int32_t dimension) {
    return toUnitInterval(
        hashPair(hashPair(context.sample.index, context.sample.draws), static_cast<uint32_t>(dimension)));
}

float HashSampler::next(SampleState& state) {
    return toUnitInterval(hashPair(state.index, state.draws++));
}

} // namespace standin

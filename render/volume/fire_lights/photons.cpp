/*
 * Sends photons out from the fire's lights. The probability table gives each light a share in
 * proportion to its mean colour times its squared size. Emission draws a light from that table,
 * then a time if photons have one, a start on the light's sphere and a direction, and leaves the
 * photon in the context. Table and lights run in parallel, so the table must be rebuilt whenever
 * the lights change.
 */
#include "platform/renderer/core.h"
#include "render/volume/fire_lights/fire_lights.h"

using namespace RuxUtils;

namespace {

float powerOf(const FireLightProps& light) {
    return light.color.mean() * sqr(light.size);
}

/// Spreads `u` over the shutter interval as the shutter lets light in: it opens evenly during the first
/// 1 - `efficiency` of the interval, and closes during the last.
float shutterTime(float u, float efficiency) {
    constexpr float fullEfficiency = 0.999999f;
    if (efficiency >= fullEfficiency) return u;
    const float ramp = 1.0f - efficiency;
    // The part of all admitted light that falls within one ramp. With an efficiency of 0.75 the
    // ramp is 0.25 and its share 1/6; at u = 1/6 the square root and the straight middle piece
    // both give 0.25, so the pieces join without a jump.
    const float rampShare = 0.5f * ramp / efficiency;
    if (u <= rampShare) return std::sqrt(2.0f * u * ramp * efficiency);
    if (u >= 1.0f - rampShare) return 1.0f - std::sqrt(2.0f * (1.0f - u) * ramp * efficiency);
    return (1.0f - 2.0f * ramp) * (u - rampShare) / (1.0f - 2.0f * rampShare) + ramp;
}

float shutterEfficiencyOf(RuxoRenderer& renderer) {
    auto* shutter = static_cast<ShutterInterface*>(renderer.getInterface(ShutterInterface::interfaceID));
    // Without a shutter interface the efficiency is 1, for which shutterTime returns its input
    // unchanged.
    return shutter ? shutter->getEfficiency() : 1.0f;
}

} // namespace

bool FireLightsRuxo::buildLightProbabilities() {
    if (!probabilities.setSize(lights.count())) return false;
    if (lights.empty()) return true;

    double total = 0.0;
    for (const FireLightProps& light : lights) total += powerOf(light);
    constexpr double leastTotal = 1e-10;
    // With next to no power every probability becomes 0, and emitPhoton then declines instead of
    // dividing by zero.
    const float share = total >= leastTotal ? static_cast<float>(1.0 / total) : 0.0f;
    double cumulative = 0.0;
    for (int i = 0; i < lights.count(); ++i) {
        const float probability = share * powerOf(lights[i]);
        cumulative += probability;
        probabilities[i] = {static_cast<float>(cumulative), probability};
    }
    // Rounding may leave the last sum just below 1. Powers of 1 and 3 give the cumulative values
    // 0.25 and 1.
    probabilities.last().cumulative = 1.0f;
    return true;
}

bool FireLightsRuxo::emitPhoton(RuxoContext& context, float energy) {
    if (!acceptsContext(context) || probabilities.empty()) return false;

    // The order of the draws is part of the renderer's sequence.
    const auto draw = [&context] { return context.sequence->sampler->next(context.sample); };
    const float choice = draw();
    const float directionHeight = draw(), directionTurn = draw();
    const float time = context.sequence->settings.photonsHaveTime
                           ? shutterTime(draw(), shutterEfficiencyOf(*context.renderer))
                           : 0.0f;
    const float originTurn = draw(), originHeight = draw();

    // The search leaves out the last entry, so it is what remains when no earlier one reaches the
    // choice. With sums of 0.25 and 1, a choice of 0.3 passes the first light and takes the
    // second. The table must not be empty here.
    const LightProb* chosen =
        std::partition_point(probabilities.begin(), probabilities.end() - 1,
                             [choice](const LightProb& entry) { return entry.cumulative < choice; });
    if (!(chosen->probability > 0.0f)) return false;
    const FireLightProps& light = lights[static_cast<int>(chosen - probabilities.begin())];

    const Vector origin = light.position + pointOnSphere(1.0f - 2.0f * originHeight, originTurn) * light.size;
    context.startRay({origin, pointOnSphere(1.0f - 2.0f * directionHeight, directionTurn)}, 0.0f, largeFloat);
    context.time = time;
    context.hostLight = getHostLight();
    // Dividing by the probability makes up for how seldom a light is drawn. As the probability
    // follows mean colour times squared size, photons of all lights carry the same mean power.
    context.photonPower =
        light.color * (energy * photonMultiplier * 2.0f * sqr(light.size) / chosen->probability);
    if (context.flags.has(RayFlag::noFootprint)) {
        context.photonRadius = 1.0f;
        context.photonSpread = 0.5f;
        context.photonOffset = {};
    }
    return true;
}

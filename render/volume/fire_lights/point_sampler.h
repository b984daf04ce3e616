#pragma once

#include "render/volume/fire_lights/fire_lights.h"

/// The lights as one shading point sees them.
class FireLightsRuxo::PointSampler {
public:
    /// Lists the lights of every pack that may matter at the point. False when memory is short.
    [[nodiscard]] bool gatherLights();

protected:
    struct Entry {
        const FireLightProps* light;
        /// From the point to the light, of length 1.
        Vector direction;
        float distance;
        /// The multiplier included.
        float attenuation;
        /// The weights up to and with this one.
        float cumulative;
        float weight;
    };

    void standAt(FireLightsRuxo& lights, const RuxUtils::RuxoContext& context);

    /// How `light` arrives, without its weights. False when it lies behind the surface, or at the point
    /// itself.
    bool measure(const FireLightProps& light, Entry& entry) const {
        const Vector toLight = light.position - point;
        if (isBehindSurface(toLight)) return false;
        const float distance = length(toLight);
        if (!(distance >= nearest)) return false;
        entry.light = &light;
        entry.direction = toLight / distance;
        entry.distance = distance;
        entry.attenuation = std::min(1.0f, falloff(light.size, distance)) * multiplier;
        return true;
    }

    /// Draws an entry in proportion to its weight, for `x` in [0, 1). Null when no light arrives.
    const Entry* chooseEntry(float x) const;
    /// The entry's light over the probability of drawing it: an estimate of all the lights together.
    Color estimateFrom(const Entry& entry) const {
        return entry.light->color * (totalWeight * entry.attenuation / entry.weight);
    }

    FireLightsRuxo* owner = nullptr;
    Vector point{};
    /// The owner's multiplier for this point.
    float multiplier = 1.0f;
    float lightLevel = 1.0f;
    RuxUtils::GrowTable<Entry> entries;
    float totalWeight = 0.0f;
    bool reportedShortage = false;

private:
    static constexpr float nearest = 1e-6f;

    bool isBehindSurface(const Vector& offset) const {
        return atSurface && dot(offset, facingNormal) < nearest;
    }
    float falloff(float size, float distance) const {
        if (decay == LightDecay::inverseSquare) return sqr(size / distance);
        return decay == LightDecay::inverse ? size / distance : 1.0f;
    }
    bool mayMatter(const FireLightPack& pack) const;

    Vector facingNormal{};
    bool atSurface = false;
    LightDecay decay = LightDecay::inverseSquare;
};

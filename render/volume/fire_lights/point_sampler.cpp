/*
 * Narrows the fire's lights to those that can matter at one shading point, and draws one of them
 * by weight. The point and the owner's settings have to be copied first, as culling and measuring
 * both read them. Gathering then drops whole packs, measures the lights that are left and stores
 * running sums, which the draw searches.
 */
#include "render/volume/fire_lights/point_sampler.h"

#include "foundation/zorutils/log.h"
#include "platform/renderer/core.h"

void FireLightsRuxo::PointSampler::standAt(FireLightsRuxo& lights, const RuxUtils::RuxoContext& context) {
    owner = &lights;
    point = context.hit.point;
    facingNormal = context.facingNormal;
    atSurface = !context.volume;
    // A point inside the fire's own volume takes the multiplier for self-lighting.
    multiplier = context.volume == lights.getOwner() ? lights.selfMultiplier : lights.multiplier;
    lightLevel = context.sequence->settings.lightLevel;
    decay = lights.decay;
}

/// Judges a pack by the corners of its box alone.
bool FireLightsRuxo::PointSampler::mayMatter(const FireLightPack& pack) const {
    // From inside the box a light may be very near though all corners are far, so the corner tests
    // below would mislead.
    if (Box{pack.corners.front(), pack.corners.back()}.contains(point)) return true;
    if (std::ranges::all_of(pack.corners,
                            [this](const Vector& corner) { return isBehindSurface(corner - point); }))
        return false;

    // The falloff at which the pack's brightest colour just reaches the cutoff. A cutoff of 0.01,
    // a colour of 2 and factors of 1 need 0.005; with inverse square decay and a size of 1, that
    // is met up to a distance of about 14.1. More than 1 is out of reach, because measure caps the
    // falloff at 1.
    const float neededFalloff = owner->cutoff / (lightLevel * pack.maxMeanColour * multiplier);
    const auto isTooFar = [&](const Vector& corner) {
        return neededFalloff > falloff(pack.maxSize, length(corner - point));
    };
    return !(neededFalloff > 1.0f || std::ranges::all_of(pack.corners, isTooFar));
}

bool FireLightsRuxo::PointSampler::gatherLights() {
    // Room for every light is made up front, so the loop can write by index; the unused end is cut
    // off afterwards.
    if (!entries.setExactCount(owner->lights.count())) {
        if (!std::exchange(reportedShortage, true))
            logMessage("[WARNING] Not enough memory to choose among the Fire Lights!\n");
        return false;
    }
    int count = 0;
    double total = 0.0;
    for (const FireLightPack& pack : owner->packs) {
        if (!mayMatter(pack)) continue;
        for (int i = pack.first; i <= pack.last; ++i) {
            Entry& entry = entries[count];
            // A rejected light does not advance the count, so the next one overwrites its slot.
            if (!measure(owner->lights[i], entry)) continue;
            entry.weight = entry.light->color.mean() * entry.attenuation;
            total += entry.weight;
            entry.cumulative = static_cast<float>(total);
            ++count;
        }
    }
    entries.truncate(count);
    totalWeight = static_cast<float>(total);
    return true;
}

const FireLightsRuxo::PointSampler::Entry* FireLightsRuxo::PointSampler::chooseEntry(float x) const {
    constexpr float leastTotal = 1e-10f;
    if (entries.empty() || !(totalWeight >= leastTotal)) return nullptr;
    const float key = x * totalWeight;
    // Weights of 1, 0 and 3 have the sums 1, 1 and 4; x = 0.5 gives the key 2 and so the third
    // entry.
    const Entry* entry = std::partition_point(entries.begin(), entries.end() - 1,
                                              [key](const Entry& e) { return e.cumulative < key; });
    // A weightless entry at the front is found when x is 0, and estimateFrom would divide by its
    // weight.
    return entry->weight != 0.0f ? entry : nullptr;
}

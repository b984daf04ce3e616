/*
 * Lights particles for many render threads and keeps the results for reuse. Point clusters go
 * through the point light cache and cacheable spheres through their own locked record. Both take a
 * kept light if there is one, and otherwise ask the illuminator under a seed taken from the
 * particle. The illuminator may be given a dimmed colour, and its answer is divided by the same
 * factor, so the dimming itself does not darken the light. Spheres are lit outside the lock, so
 * the record is checked again before it is written.
 */
#include "render/particles/shading/particle_lighting.h"

#include "foundation/ruxutils/hash_to_seed.h"
#include "foundation/ruxutils/value_restore_guard.h"
#include "volume/lighting/cell_lighting.h"

using RuxUtils::SpinLock;
using RuxUtils::ValueRestoreGuard;

namespace {

/// What a sphere's record holds in `enclosed` once its light has been kept.
enum class KeptFor : int32_t { ordinaryRays = 1, unlimitedRays = 2 };

/// While it lives, what the illuminator computes depends on `seed` and not on its ray's samples.
class SeededLighting {
public:
    SeededLighting(Illuminator& illuminator, uint32_t seed, bool forOtherRays)
        : state(illuminator.rayState), index(illuminator.sampleIndex, static_cast<int32_t>(seed)) {
        illuminator.rayState.set(RayState::probeEnclosingVolumes);
        if (forOtherRays) illuminator.rayState.set(RayState::freshPrimary);
    }

private:
    // Both guards take the ray's values before the constructor's body changes the flags, and put
    // them back when the object dies. It must therefore outlive the calls to `illuminate` that
    // depend on it.
    ValueRestoreGuard<Flags<RayState>> state;
    ValueRestoreGuard<int32_t> index;
};

/// A dark filter makes the renderer take fewer samples.
float dimming(const VolumeShader& shader, float darkest) {
    return clampOrLow(1.0f - shader.params.subRed, darkest, 1.0f);
}

Color computePointLight(const ParticleCall& call, const Vector& position) {
    constexpr float darkest = 0.01f;
    // Through a darker filter the renderer may drop a light altogether.
    constexpr float trustedFilter = 0.1f;

    uint32_t hash;
    hashToSeed(&hash, &position, sizeof position);
    const SeededLighting seeded(call.illuminator, wellMixedWord(nextSeed(hash)), true);
    const float filter = dimming(call.shader, darkest);
    const Color light = call.illuminator.illuminate(position, Color(filter), nullptr, nullptr) / filter;
    // Black under a filter below 0.1 may only mean that lights were dropped, so it is asked again
    // with full white. With `subRed` 0.95 the filter is 0.05 and black is retried; with 0.5 it is
    // 0.5 and black stands.
    if (filter >= trustedFilter || light.sum() != 0.0f) return light;
    return call.illuminator.illuminate(position, Color(1.0f), nullptr, nullptr);
}

/// `samples` may be null.
Color computeSphereLight(const ParticleCall& call, int32_t sphere, bool cacheable, const Color& diffuse,
                         LightSampleList* samples) {
    constexpr float darkest = 0.001f;
    constexpr Vector nudge(0.001f);

    const SeededLighting seeded(call.illuminator, cellSeed(sphere), cacheable);
    const Vector& position = call.core.spheres[sphere].position;
    const float filter = cacheable ? dimming(call.shader, darkest) : 1.0f;
    Color light = call.illuminator.illuminate(position, diffuse * filter, samples, nullptr) / filter;
    if (cacheable) light *= call.diffuseGain();
    if (light.sum() != 0.0f) return light;

    // The first try may have filled the list, and its samples would then count in the highlight's
    // mean as well.
    if (samples) samples->truncate(0);
    return call.illuminator.illuminate(position + nudge, diffuse, samples, nullptr);
}

} // namespace

void Highlight::add(const LightSampleList& samples, float weight) {
    count += samples.count();
    for (const LightSample& sample : samples) {
        const float alignment = dot(normalize(sample.direction), direction);
        // The factor is 1 along the direction and falls with the angle: at width 0.5 and a squared
        // cosine of 0.75 it is exp(-0.25 / 0.25), about 0.37.
        if (alignment > 0.0f) sum += sample.color * (weight * std::exp((sqr(alignment) - 1.0f) / widthSq));
    }
}

Color lightPoints(const ParticleCall& call, const PointCluster& cluster) {
    // The cached points stand for the whole cluster: with 2 of 5 cached, their sum is halved and
    // the other 3 are not lit at all.
    if (cluster.cachedCount > 0) return cluster.cachedLightSum / static_cast<float>(cluster.cachedCount);

    const Color light = computePointLight(call, cluster.meanPosition());
    if (cluster.nearest == ParticlePointTree::noObject) return light;
    ParticleShaderCommon& core = call.core;
    const int32_t index = core.lightCachePoints.add();
    if (LightPoint* entry = core.lightCachePoints.lookup(index)) {
        *entry = {core.points[cluster.nearest].position, light};
        // Published only once the entry is filled, because other threads follow the reference to
        // it.
        core.pointLightRefs[cluster.nearest].publish(index);
    }
    return light;
}

void lightParticle(const ParticleCall& call, int32_t sphere, bool cacheable, float weight,
                   const Color& diffuse, SphereLight& light) {
    SphereRecord& record = call.core.spheres[sphere];
    const bool isUnlimited = call.illuminator.rayState.has(RayState::ignoresGiLimits);
    const auto pass = static_cast<int32_t>(isUnlimited ? KeptFor::unlimitedRays : KeptFor::ordinaryRays);
    const bool shows = !call.illuminator.isBlack();
    const auto add = [&](const Color& scattered, const LightSampleList& samples) {
        if (!shows) return;
        light.sum += scattered * weight;
        if (light.highlight) light.highlight->add(samples, weight);
    };

    if (cacheable) {
        const SpinLock::Scope lock(record.lock);
        // A light kept for the other kind of ray does not match; it is computed anew and replaced
        // below. The adding happens under the lock, since another thread could swap the samples
        // meanwhile.
        if (record.enclosed == pass) return add(record.lightState.light, record.lightSamples);
    }

    LightSampleList samples;
    // A cacheable light collects samples even without a highlight here, as a later ray that takes
    // it from the record may want one.
    const bool needsSamples = cacheable || light.highlight;
    const Color scattered =
        computeSphereLight(call, sphere, cacheable, diffuse, needsSamples ? &samples : nullptr);
    // This has to precede the swap below, which takes the samples away.
    add(scattered, samples);
    if (!cacheable) return;

    const SpinLock::Scope lock(record.lock);
    // Another thread may have kept its light in the meantime. That one stays, and this ray has
    // already used its own.
    if (record.enclosed == pass) return;
    record.lightSamples.swap(samples);
    record.lightState.light = scattered;
    record.enclosed = pass;
}

/*
 * Supplies a lamp that records what it is asked and a particle shader whose rays are easy to
 * predict. `segmentAt` makes a ray along x, `layers` marches it and keeps each layer found, and
 * `see` runs the whole atmospheric path and returns the composite. During a march the shader calls
 * back into the lamp for light and secondary rays and into `SampleTexture` for maps. The lamp's
 * records are unguarded, so each thread needs a lamp of its own.
 */
#pragma once

#include "render/particles/shading/particle_shader_ruxo.h"
#include "tests/support/near.h"
#include "volume/march/atmospheric_ray.h"

#include <functional>
#include <vector>

namespace test {

/// One light, the same everywhere unless `light` says otherwise, seen through pixels of width 1.
class ParticleLamp : public Illuminator {
public:
    static constexpr Color brightness{2.0f, 3.0f, 4.0f};

    struct Query {
        Vector point;
        Color filter;
        int32_t seed;
        Flags<RayState> state;
    };

    ParticleLamp() { pixelCone = {.axis = {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, .constantWidth = 1.0f}; }

    // The query is stored before `light` runs, so `light` sees its own entry as the last one. The
    // filter scales the returned light but not the sample, which carries the plain `brightness`
    // even where `light` has been replaced.
    Color illuminate(const Vector& point, const Color& filter, LightSampleList* samples,
                     RuxUtils::LightingResult*) override {
        queries.push_back({point, filter, sampleIndex, rayState});
        const Color scattered = light(queries.back()) * filter;
        if (samples) (void)samples->append({brightness, towardsLight * brightness.sum()});
        return scattered;
    }
    // Leaves the segment and the light untouched, so reflections and refractions add nothing and
    // the ray runs on straight.
    bool traceSecondary(const SecondaryRays& rays, RaySegment&, SecondaryLight&) override {
        secondaries.push_back(rays);
        return true;
    }

    std::function<Color(const Query&)> light = [](const Query&) { return brightness; };
    Vector towardsLight{0, 0, 1};
    std::vector<Query> queries;
    std::vector<SecondaryRays> secondaries;
};

// `see` leaves `t` at zero; `layers` fills it.
struct Layer {
    float t;
    Color colour, opacity;
};

/// White particles as part of the atmosphere, without a light cache or highlights. Rays run along x from
/// x = -10.
class ShadedParticles : public ParticleShaderRuxo {
public:
    static constexpr float startX = -10.0f;

    struct Particle {
        Vector position;
        float size = 1.0f;
    };

    ShadedParticles(ParticleMode particleMode, const std::vector<Particle>& particles, bool cached = false) {
        mode = particleMode;
        flags.set({ShaderFlag::atmospheric, ShaderFlag::stochasticBounces});
        flags.set(ShaderFlag::lightCache, cached);
        // White and without highlights, a layer shows the light times its opacity. A `stopTransp`
        // of zero keeps dim rays from ending early.
        params.simpleColor = Color(1.0f);
        params.stopTransp = 0.0f;
        hlmult = 0.0f;
        for (const auto& [position, size] : particles) {
            // `mode` must be set by now, because it decides which list receives the particle. A
            // failed append throws, so a test cannot run with particles missing.
            if (!(isSphereMode() ? spheres.append({position, size, size}) : points.append({position, size})))
                throw std::bad_alloc();
        }
        // Comes last, since the tree is built from the particles. Whoever changes their motion
        // later must build it again.
        buildParticleTree(*this);
    }

    // The origin stays at x = -10 whatever `fromX` is; that only moves the start of the range. For
    // `fromX` = -0.25 the ray begins at t = 9.75, and it ends at t = 100, which is x = 90.
    RaySegment segmentAt(float y, bool shading = true, float fromX = startX) {
        RaySegment segment;
        initRaySegment(segment,
                       GridRay(Transform::identity(), {startX, y, 0}, {1, 0, 0}, fromX - startX, 100), true);
        segment.flags.set(SegmentFlag::shading, shading);
        return segment;
    }

    /// Each layer's `t` is its x.
    std::vector<Layer> layers(Illuminator& lamp, RaySegment segment, float time = 0.0f) {
        std::vector<Layer> found;
        // The limit of 100 layers ends a march that keeps finding layers without getting on.
        for (bool first = true; !segment.isFinished() && found.size() < 100; first = false) {
            if (marchRay(segment, lamp, time, first, nullptr))
                found.push_back({segment.t() + startX, segment.stepColour, segment.stepOpacity});
        }
        return found;
    }
    std::vector<Layer> layers(Illuminator& lamp, float y = 0.0f) { return layers(lamp, segmentAt(y)); }

    Layer see(Illuminator& lamp, float y = 0.0f, int samples = 0) {
        Layer seen{};
        VolumeShader* const self = this;
        shadeAtmosphericRay(nullptr, {startX, y, 0}, {100, y, 0}, &seen.colour, seen.opacity, lamp, 0.0f,
                            {&self, 1}, false, 1.0f, samples);
        return seen;
    }

    /// Each map shows its own number, then the x of its coordinates and of its point.
    AColor SampleTexture(TextureMap map, const Vector& uvw, const Vector& point) const override {
        return {{static_cast<float>(map), uvw.x, point.x}, 1.0f};
    }
};

// The number of layers must match as well as their places, and a failure lists where they really
// lie.
inline testing::AssertionResult lieAt(const std::vector<Layer>& layers, const std::vector<float>& places) {
    const auto isAt = [](const Layer& layer, float x) { return std::abs(layer.t - x) < 1e-4f; };
    if (std::ranges::equal(layers, places, isAt)) return testing::AssertionSuccess();
    testing::AssertionResult failure = testing::AssertionFailure() << "the layers lie at";
    for (const Layer& layer : layers) failure << ' ' << layer.t;
    return failure;
}

} // namespace test

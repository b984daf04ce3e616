#pragma once

// The light of a particle is computed once and kept for other rays. Its random numbers depend only on the
// particle, never on the ray that came first. Render threads call these at once.
#include "render/particles/shading/point_gathering.h"

/// The glint of the lights' samples in one direction.
class Highlight {
public:
    /// `direction` is a unit vector.
    Highlight(const Vector& direction, float width) : direction(direction), widthSq(sqr(width)) {}

    void add(const LightSampleList& samples, float weight);
    /// Over all the samples added, whether they glint or not.
    Color mean() const { return count > 0 ? sum / (widthSq * static_cast<float>(count)) : Color{}; }

private:
    Vector direction;
    float widthSq;
    Color sum{};
    int count = 0;
};

/// The light that the spheres of one hit have gathered so far.
struct SphereLight {
    Color sum{};
    /// Null when none is wanted.
    Highlight* highlight = nullptr;
};

/// The light on a white cluster: that of its points in the cache, or else computed and kept for one of them.
Color lightPoints(const ParticleCall& call, const PointCluster& cluster);

/// Adds `weight` times the light that a sphere of colour `diffuse` scatters. A `cacheable` light also has the
/// diffuse gain in it, and is kept in the sphere's record with the colour of the first ray that asked.
void lightParticle(const ParticleCall& call, int32_t sphere, bool cacheable, float weight,
                   const Color& diffuse, SphereLight& light);

#pragma once

#include "render/particles/particle_core.h"

/// The numbers under which a particle shader's `SampleTexture` knows its maps.
namespace ParticleMap {
inline constexpr TextureMap reflection{0};
inline constexpr TextureMap environment{1};
inline constexpr TextureMap color{2};
inline constexpr size_t count = 3;
} // namespace ParticleMap

/// `a` over `b`, or 0 when `b` is too small for that.
inline Color divideOrZero(const Color& a, float b) {
    return divideOrZero(a, Color(b));
}

/// One call of `marchRay` among points or spheres, with what the two have in common. Everything is in world
/// space.
struct ParticleCall {
    /// The hit is only found now; `shadeSegment` may ask for its colour later.
    bool isRecorded() const {
        return segment.flags.hasAll({SegmentFlag::shading, SegmentFlag::marchOnly}) &&
               !segment.flags.has(SegmentFlag::reshading);
    }
    /// The ray either passes a hit untouched or stops at it.
    bool isStochastic() const;
    bool isGiRay() const { return illuminator.rayState.has(RayState::globalIllumination); }
    bool wantsVelocity() const {
        return illuminator.wants(OutputChannel::velocity) && !core.velocities.empty();
    }
    bool wantsScalar() const {
        return illuminator.wants(OutputChannel::particleScalar) && !core.scalars.empty();
    }

    /// The factor on the diffuse colour that makes up for scattering that is not traced.
    float diffuseGain() const {
        return shader.params.noScatter == Scattering::rayTraced ? 1.0f : shader.params.difMul;
    }
    /// To the space in which the maps lie, which moves with the linked liquid.
    Transform worldToMaps() const;
    /// The particles' colour at a hit. It also goes to `outDiffuse`.
    Color reportColorAt(const Vector& point) const;
    /// What a ray that serves caustics gathers at a point.
    Color causticsAt(const Vector& point) const;
    /// Fills the render channels for a hit of opacity `weight`. The other values are not yet weighted.
    void fillChannels(float weight, const Color& diffuse, const Color& lighting, float scalar) const;

    VolumeShader& shader;
    ParticleShaderCommon& core;
    RaySegment& segment;
    Illuminator& illuminator;
    /// It starts the ray.
    bool first;
    /// May be null.
    Color* outDiffuse;
};

/// Shades the next cluster of points in the ray's cone. False, with the segment finished, when there is none.
bool shadePoints(const ParticleCall& call);

/// Shades the next wall of a sphere. False when there is none, which finishes the segment, or when a
/// stochastic ray has passed through it.
bool shadeSpheres(const ParticleCall& call, float time);

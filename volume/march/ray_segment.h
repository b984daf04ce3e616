#pragma once

#include "grid/samplers.h"
#include "volume/march/grid_ray.h"
#include "volume/volume_sample.h"

class VolumeShader;

enum class SegmentFlag : uint32_t {
    /// The march has passed the end; no further step follows the current one.
    finished = 0x1,
    /// Colour is wanted. Clear for shadow and transparency rays.
    shading = 0x2,
    /// `ParticleRayState::velocity` holds a value.
    hasVelocity = 0x4,
    /// Steps are found without their colour, which `shadeSegment` adds later.
    marchOnly = 0x8,
    /// The particle shader is marching a recorded step again, to shade it.
    reshading = 0x10,
};

/// What the particle shader keeps for a ray from one hit to the next.
struct ParticleRayState {
    static constexpr int32_t none = -1;

    /// The share of the ray that the spheres so far have let through.
    float transmission = 1.0f;
    int32_t current = none;
    int32_t previous = none;
    float random = 0.0f;
    Vector velocity{};
};

/// How a segment stood before the particle shader found its current step without a colour.
struct RecordedParticleCall {
    Flags<SegmentFlag> flags;
    float t = 0.0f;
    float transmission = 1.0f;
    int32_t current = ParticleRayState::none;
    int32_t previous = ParticleRayState::none;
    float time = 0.0f;
    bool first = true;
};

/// What the march works out for a ray before its first step, from the segment's kind and direction, the
/// illuminator's ray state and the shader. The steps that follow use it again while those stay the same.
struct MarchPlan {
    const VolumeShader* shader = nullptr;
    uint32_t segmentFlags = 0;
    uint32_t rayState = 0;
    bool diffuseWanted = false;
    Vector direction{};

    /// The step along the ray's parameter, before `GridRay::usableStep`.
    float step = 0.0f;
    SampleMask mask;
    SamplerKind sampler = SamplerKind::nearest;
    bool stochastic = false;
    bool additiveFire = false;
    bool opaqueFire = false;
};

/// One ray inside one volume, kept by the caller from step to step. It may be copied freely.
struct RaySegment {
    Flags<SegmentFlag> flags;
    VolumeShader* shader = nullptr;
    /// Its interval is what remains to be marched.
    GridRay ray;
    /// The length of the ray's direction, and its reciprocal.
    float length = 0.0f;
    float invLength = 0.0f;
    /// The length, for opacity, of one cell's distance along the ray.
    float worldPerUnit = 0.0f;

    /// The light that the current step sends along the ray, not yet dimmed by what lies in front.
    Color stepColour{};
    Color stepOpacity{};

    /// A stochastic march stops once `transmittance` falls to this. `integrateSegment` keeps here the
    /// distance up to which the volume is known to be empty.
    float threshold = 0.0f;
    Color transmittance{};
    /// The grid point of the current step.
    Vector samplePoint{};
    float stepLength = 0.0f;
    /// The fire's own opacity has replaced the smoke's in the current step.
    bool fireOpacityUsed = false;
    /// One over the red opacity that the step had before a stochastic stop made it opaque, or 0.
    float invOpacity = 0.0f;
    /// The fraction of the shutter interval.
    float time = 0.0f;

    ParticleRayState particles;
    RecordedParticleCall recordedCall;
    /// Links the segments of an atmospheric ray.
    RaySegment* next = nullptr;
    MarchPlan plan;

    /// The distance of the current step, and the distance at which the segment ends.
    float& t() { return ray.tMin; }
    float t() const { return ray.tMin; }
    float& tEnd() { return ray.tMax; }
    float tEnd() const { return ray.tMax; }

    bool isShading() const { return flags.has(SegmentFlag::shading); }
    bool isFinished() const { return flags.has(SegmentFlag::finished); }

    void clearStep() { stepColour = stepOpacity = Color{}; }
    /// Leaves nothing to march.
    void finish() {
        t() = tEnd();
        flags.set(SegmentFlag::finished);
    }
};

/// The crossings of an isosurface that a search accepts. A ray that starts inside looks for `leaving`.
enum class Crossings : int32_t { none = 0, leaving = 1, entering = 2, either = 3 };

#pragma once

#include "render/particles/particle_core.h"

#include <optional>

/// A wall that a ray has met. At least one of its spheres is there, and they differ.
struct SphereHit {
    static constexpr int32_t none = ParticleRayState::none;

    /// The sphere that the ray comes from, and the one whose wall it meets; none when it only leaves.
    int32_t inside = none;
    int32_t hit = none;
    Vector point{};
    /// A unit vector that may point to either side.
    Vector normal{};
};

/// Moves the segment to the next wall of the core's mode, and keeps track of the sphere that it is then in.
/// `time` is the fraction of the shutter interval.
std::optional<SphereHit> findSphereHit(const ParticleShaderCommon& core, const VolumeShaderParams& params,
                                       RaySegment& segment, float time);

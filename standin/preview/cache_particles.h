#pragma once

#include "cache/frame/frame_data.h"
#include "standin/simulator/stage.h"

#include <span>

namespace standin {

/// A particle system of the user's cache, with the look that the gallery gives its kind of system.
struct CacheParticles {
    enum class Look { foam, bubbles, drops, spray, fog };

    std::string system;
    Look look;
    /// Around the particles' spheres, in world space.
    Box bounds;
    /// The mean of the particles' radii, in world units; 0 when they have no sizes.
    float meanRadius;
    /// Of those that the shader shows.
    int64_t count = 0;
};

/// The systems of `frame` that hold particles, each named once. `cellsToWorld` places the frame's cells in
/// the scene, as the particle shader's reader does.
std::vector<CacheParticles> findParticles(ZorvaneFrameData& frame, const Transform& cellsToWorld);

/// A particle shader for each of `found`, which reads it through `simulator`. Bubbles are set in the sea.
/// Specks without sizes are made large enough to show in the camera's image, whose size is set.
void showParticles(Stage& stage, const StagedSimulator& simulator, std::span<const CacheParticles> found);

} // namespace standin

#pragma once

// Tiny scenes with many features on, over a cache in which smoke, fire and foam drift along x.

#include "platform/simulator/volume_shader_interface.h"
#include "render/particles/particle_core.h"
#include "standin/host/shapes.h"
#include "standin/host/texmaps.h"
#include "tests/support/random.h"
#include "tests/support/staged_render.h"

#include <numeric>

namespace test {

/// Each scene plays at half speed, so that this frame lies between two files.
inline constexpr int blendedFrame = 1;

/// Writes the frames from 0 to `last`, which repeat after every four, and returns the cache's pattern.
inline std::string writeDriftingCache(int last = 1) {
    constexpr size_t particles = 12;
    constexpr Vector cellsPerFrame{0.25f, 0, 0};
    std::vector<int64_t> ids(particles);
    std::iota(ids.begin(), ids.end(), 0);

    std::string pattern;
    for (int number = 0; number <= last; ++number) {
        const Vector drift = cellsPerFrame * static_cast<float>(number % 4);
        const auto puff = [&](const Vector& cell) {
            return std::max(0.0f, 1 - length(cell - drift - Vector(1.5f)) / 2.5f);
        };
        std::vector<Vector> positions = Random().points(particles, 1.0f, 2.5f);
        for (Vector& position : positions) position += drift;

        standin::TuvoFrame frame(Vec3i(4));
        frame.transform = Transform::scaling(Vector(0.5f));
        const Vector velocity = cellsPerFrame / frame.frameTimeStep;
        frame.addGrid(GridChannels::ChSmoke, puff);
        frame.addGrid(GridChannels::ChT, puff);
        frame.addVectorGrid(GridChannels::ChVelX, [&](const Vector&) { return velocity; });
        frame.addSystem("Spray")
            .setVectors(ParticleChannels::position, positions)
            .setVectors(ParticleChannels::velocity, std::vector(particles, velocity))
            .setScalars(ParticleChannels::size, std::vector(particles, 0.4f))
            .setIds(ids);
        pattern = writeCache(frame, number);
    }
    return pattern;
}

/// A lamp, a floor, motion blur, and a camera on the cache's grid. Returns a box that holds most of the grid.
inline std::vector<INode*> addSurroundings(standin::Stage& stage) {
    standin::Renderer& renderer = stage.renderer;
    renderer.camera = standin::cameraLookingAt({4, -12, 8}, {4, 4, 3}, 0.45f, 3, 3);
    renderer.world.lamps = {standin::Lamp::directional({1, -1, 2}, Color(1.0f))};
    renderer.world.addPlane({0, 0, -1}, {0, 0, 1}, {.diffuse = Color(1.0f)});
    renderer.world.horizon = 100.0f;
    renderer.sequence.settings.motionBlur.on = true;

    auto& box = stage.scene.make<TriObject>();
    standin::makeBox(box.mesh, {Vector(-1.0f), {4.5f, 9, 10}});
    return {&stage.scene.addNode(u"Box", &box)};
}

/// A fire that is blended, smoothed, displaced, blurred and cut, and that lights its smoke and the floor.
inline void stageFire(standin::Stage& stage, const std::string& cache, double road, GridBlend blend,
                      DisplacementMode displacement) {
    auto& ripples = stage.scene.make<standin::ProceduralMap>(
        [](ShadeContext& context) { return Color(0.5f + 0.5f * std::sin(context.P().z)); });
    standin::StagedSimulator& fire = stage.addSimulator(cache);
    fire.set({{"rendMode", road}, {"rendstep", 100.0}, {"smoketransp", 0.6}, {"earg", 1.0}, {"darg", 2.0}});
    fire.set({{"play_speed", 0.5}, {"frmblend", static_cast<double>(blend)}});
    fire.set({{"enablesmoothsmoke", 1.0}, {"smoothsmoke", Point3(0, 0, 0.2f)}});
    fire.set(
        {{"displacement", 1.0}, {"displmul", 1.0}, {"displ2", &ripples}, {"sarg", 2.0}, {"surflevel", 0.5}});
    fire.set({{"displ2d", static_cast<double>(displacement)}});
    fire.set({{"mbgrid", 1.0}, {"mbsmooth", 1.0}, {"usegizmo", 1.0}, {"gizmo", addSurroundings(stage)}});
    fire.set({{"al_enable", 1.0}, {"lightsmult", 0.1}, {"lightsmultself", 0.1}, {"subdivs", 1.0}});
    fire.set({{"selfshadow", 2.0}, {"gridreduct", 25.0}, {"lightcache", 1.0}});
}

/// Enough copies of a smoke for the atmosphere to ask the volume tree.
inline void stageCrowd(standin::Stage& stage, const std::string& cache, double road) {
    addSurroundings(stage);
    standin::StagedSimulator& smoke = stage.addSimulator(cache);
    smoke.set({{"rendMode", road}, {"rendstep", 200.0}, {"darg", 5.0}, {"simple_color", Point3(0.5f)}});
    for (float i = -5; i <= 5; ++i) smoke.copies.push_back(Transform::translation({3 * i, i, 0}));
}

/// Particles that are multiplied, blurred, cut and lit through the light cache.
inline void stageParticles(standin::Stage& stage, const std::string& cache, double road, ParticleMode mode) {
    standin::StagedSimulator& simulator = stage.addSimulator(cache);
    simulator.node.hidden = true;
    standin::ParticleShader& spray = stage.addParticles(simulator, {"Spray"});
    spray.set({{"mode", static_cast<double>(mode)}, {"geommode", road}, {"bounces", 1.0}, {"fogmult", 0.5}});
    spray.set({{"cntmul", 2.0}, {"optimize", 1.0}, {"lightcache", 1.0}});
    spray.set({{"usegizmo", 1.0}, {"gizmo", addSurroundings(stage)}});
}

} // namespace test

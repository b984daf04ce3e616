/*
 * Builds the scenes that are made of particles. Each builder gets its cache by name, which fills
 * it on first use, hangs one particle shader on each system that it shows, and gives that shader a
 * look. It then sets up the surroundings and the light, and aims the camera last. The camera's
 * image size must be set by then, as the aim depends on the picture's shape.
 */
#include "standin/preview/gallery/particle_scenes.h"

#include "standin/preview/gallery/particle_caches.h"
#include "standin/preview/looks.h"

namespace standin {
namespace {

constexpr Vector up(0.0f, 0.0f, 1.0f);

/// One system of a cache. Its simulator stays out of the picture.
ParticleShader& addParticles(Stage& stage, const std::string& cache, const char* system) {
    StagedSimulator& simulator = stage.addSimulator(cache);
    // The simulator is here to supply the particles, which the shader below draws.
    simulator.node.hidden = true;
    return stage.addParticles(simulator, {system});
}

/// A floor that fades into a background of its own colour.
void buildFloor(Renderer& renderer, const Color& color, const Color& ambient) {
    renderer.world.addPlane({}, up, {.diffuse = color});
    // This is the light that the floor returns from the ambient light alone, so far from the lamps
    // the two meet without a seam.
    renderer.world.setBackground(ambient * color);
    renderer.world.horizon = 100.0f;
    addAmbientLight(renderer, ambient);
}

} // namespace

void buildFoamScene(Stage& stage, CacheFolder& caches) {
    lookLikeFoam(addParticles(stage, caches.provide("suds", makeSuds), "Foam"));

    Renderer& renderer = stage.renderer;
    buildFloor(renderer, {0.02f, 0.1f, 0.16f}, {0.12f, 0.14f, 0.18f});
    // The colour is the light that arrives at the target, here the origin, however far away the
    // lamp is.
    addLamp(renderer, {-1.8f, -1.2f, 2.0f}, {}, {1.0f, 0.96f, 0.9f});
    aimComposedCamera(renderer, {0.0f, -2.5f, 1.1f}, {-0.03f, 0.0f, 0.14f}, 0.74f);
}

void buildBubblesScene(Stage& stage, CacheFolder& caches) {
    lookLikeBubbles(addParticles(stage, caches.provide("bubbles", makeBubbleStreams), "Bubbles"));

    Renderer& renderer = stage.renderer;
    // A function of the direction, which takes the place of a floor and lamps here.
    renderer.world.background = seaColor;
    addAmbientLight(renderer, Color(1.0f));
    aimComposedCamera(renderer, {0.0f, -2.6f, 0.55f}, {0.05f, 0.0f, 0.75f}, 0.75f);
}

void buildFountainScene(Stage& stage, CacheFolder& caches) {
    // Both systems are in one cache. Each gets a simulator of its own, and so a shader that can
    // look different.
    const std::string cache = caches.provide("fountain", makeFountain);
    lookLikeDrops(addParticles(stage, cache, "Splashes"));
    lookLikeSpray(addParticles(stage, cache, "Mist"));

    Renderer& renderer = stage.renderer;
    buildFloor(renderer, {0.025f, 0.045f, 0.075f}, {0.1f, 0.13f, 0.2f});
    addLamp(renderer, {-2.2f, -1.0f, 2.4f}, up * 0.4f, {1.25f, 1.15f, 1.0f});
    aimComposedCamera(renderer, {0.0f, -3.6f, 1.15f}, {0.08f, 0.0f, 0.44f}, 0.66f);
}

void buildFogScene(Stage& stage, CacheFolder& caches) {
    // Slightly finer than the 0.035 that the fog bank gives its particles as their size.
    constexpr double cellSize = 0.03;
    lookLikeFog(addParticles(stage, caches.provide("fog_bank", makeFogBank), "Mist"), cellSize);

    Renderer& renderer = stage.renderer;
    buildFloor(renderer, {0.04f, 0.055f, 0.07f}, {0.07f, 0.1f, 0.18f});
    // The z of each vector is the boulder's radius, not its height. The centre is put at 0.7 of
    // the radius, so the boulder of 0.36 stands at 0.252 and has 0.108 of it under the floor.
    for (const Vector& boulder : {Vector(-0.85f, 0.5f, 0.36f), Vector(0.75f, 1.0f, 0.42f),
                                  Vector(0.3f, -0.2f, 0.2f), Vector(-0.2f, 1.6f, 0.3f)})
        renderer.world.addSphere(boulder - up * (0.3f * boulder.z), boulder.z, {.diffuse = Color(0.12f)});
    addLamp(renderer, {-5.0f, 1.5f, 2.6f}, {}, {0.85f, 0.85f, 0.85f});
    aimComposedCamera(renderer, {0.0f, -3.0f, 1.15f}, {0.0f, 0.5f, 0.2f}, 0.8f);
}

} // namespace standin

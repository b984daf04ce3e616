#include "standin/preview/gallery/particle_scenes.h"

#include "render/particles/particle_core.h"
#include "standin/preview/gallery/noise.h"
#include "standin/preview/gallery/particle_caches.h"
#include "standin/preview/looks.h"

namespace standin {
namespace {

constexpr Vector up(0.0f, 0.0f, 1.0f);

/// One system of a cache, lit through the light cache. Its simulator stays out of the picture.
ParticleShader& addParticles(Stage& stage, const std::string& cache, const char* system, ParticleMode mode) {
    StagedSimulator& simulator = stage.addSimulator(cache);
    simulator.node.hidden = true;
    ParticleShader& particles = stage.addParticles(simulator, {system});
    particles.set(
        {{"mode", numberOf(mode)}, {"lightcache", 1.0}, {"scattering", numberOf(Scattering::approximate)}});
    return particles;
}

/// A floor that fades into a background of its own colour.
void buildFloor(Renderer& renderer, const Color& color, const Color& ambient) {
    renderer.world.addPlane({}, up, {.diffuse = color});
    renderer.world.setBackground(ambient * color);
    renderer.world.horizon = 100.0f;
    addAmbientLight(renderer, ambient);
}

/// The sea from within: dark below, and bright where the sky shines through the waves.
Color seaColor(const Vector& direction) {
    const float ripples = 1.0f + 1.2f * fractalNoise(direction * 7.0f, 2);
    return mix(Color(0.0f, 0.008f, 0.03f), Color(0.02f, 0.3f, 0.5f), smoothStep(-0.35f, 0.6f, direction.z)) +
           Color(2.2f, 2.8f, 3.0f) * (ripples * smoothStep(0.45f, 0.9f, direction.z));
}

} // namespace

void buildFoamScene(Stage& stage, CacheFolder& caches) {
    addParticles(stage, caches.provide("suds", makeSuds), "Foam", ParticleMode::mergedSpheres)
        .set({{"ri", 1.6},
              {"pvar", 0.3},
              {"difmul", 0.7},
              {"hlwidth", 0.15},
              {"hlmult", 1.5},
              {"optimize", 1.0}});

    Renderer& renderer = stage.renderer;
    buildFloor(renderer, {0.02f, 0.1f, 0.16f}, {0.12f, 0.14f, 0.18f});
    addLamp(renderer, {-1.8f, -1.2f, 2.0f}, {}, {1.0f, 0.96f, 0.9f});
    aimComposedCamera(renderer, {0.0f, -2.5f, 1.1f}, {-0.03f, 0.0f, 0.14f}, 0.74f);
}

void buildBubblesScene(Stage& stage, CacheFolder& caches) {
    constexpr double airInWater = 1.0 / 1.33;
    addParticles(stage, caches.provide("bubbles", makeBubbleStreams), "Bubbles", ParticleMode::bubbles)
        .set(
            {{"geommode", 1.0}, {"ri", airInWater}, {"bounces", 4.0}, {"color", Point3(0.05f, 0.3f, 0.45f)}});

    Renderer& renderer = stage.renderer;
    renderer.world.background = seaColor;
    addAmbientLight(renderer, Color(1.0f));
    aimComposedCamera(renderer, {0.0f, -2.6f, 0.55f}, {0.05f, 0.0f, 0.75f}, 0.75f);
}

void buildFountainScene(Stage& stage, CacheFolder& caches) {
    const std::string cache = caches.provide("fountain", makeFountain);
    addParticles(stage, cache, "Splashes", ParticleMode::spheres)
        .set({{"ri", 2.0}, {"color", Point3(0.8f, 0.92f, 1.0f)}, {"hlwidth", 0.3}, {"hlmult", 2.0}});
    addParticles(stage, cache, "Mist", ParticleMode::points)
        .set({{"ptAlpha", 0.03}, {"ptSize", 1.8}, {"color", Point3(0.6f, 0.75f, 0.95f)}});

    Renderer& renderer = stage.renderer;
    buildFloor(renderer, {0.025f, 0.045f, 0.075f}, {0.1f, 0.13f, 0.2f});
    addLamp(renderer, {-2.2f, -1.0f, 2.4f}, up * 0.4f, {1.25f, 1.15f, 1.0f});
    aimComposedCamera(renderer, {0.0f, -3.6f, 1.15f}, {0.08f, 0.0f, 0.44f}, 0.66f);
}

void buildFogScene(Stage& stage, CacheFolder& caches) {
    addParticles(stage, caches.provide("fog_bank", makeFogBank), "Mist", ParticleMode::fog)
        .set({{"fogres", 0.03}, {"fogmult", 0.006}, {"color", Point3(0.75f)}});

    Renderer& renderer = stage.renderer;
    buildFloor(renderer, {0.04f, 0.055f, 0.07f}, {0.07f, 0.1f, 0.18f});
    for (const Vector& boulder : {Vector(-0.85f, 0.5f, 0.36f), Vector(0.75f, 1.0f, 0.42f),
                                  Vector(0.3f, -0.2f, 0.2f), Vector(-0.2f, 1.6f, 0.3f)})
        renderer.world.addSphere(boulder - up * (0.3f * boulder.z), boulder.z, {.diffuse = Color(0.12f)});
    addLamp(renderer, {-5.0f, 1.5f, 2.6f}, {}, {0.85f, 0.85f, 0.85f});
    aimComposedCamera(renderer, {0.0f, -3.0f, 1.15f}, {0.0f, 0.5f, 0.2f}, 0.8f);
}

} // namespace standin

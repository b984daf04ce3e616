/*
 * Holds the looks, backgrounds, lights and camera aims that scenes are put together from. A look
 * is a set of parameters written to a simulator or a particle shader. Looks can be stacked, and
 * where two name the same parameter the later call is meant to win, so general ones go first.
 * Backgrounds are functions from a direction to a colour. Lamps and cameras change the renderer
 * that they are given, and aiming reads the image size already in its camera.
 */
#include "standin/preview/looks.h"

#include "grid/grid_channels.h"
#include "render/particles/particle_core.h"
#include "standin/preview/gallery/noise.h"
#include "standin/renderer/host_plugin/material.h"
#include "volume/shader_params.h"

namespace standin {
namespace {

/// From 0 where the fire begins to show to 1 at its hottest, for a place in the temperature's range.
float heatAt(float place) {
    constexpr float firstGlow = 0.15f;
    // A place of 0.15 or less gives 0, 0.575 gives 0.5 and 1 gives 1.
    return std::max(place - firstGlow, 0.0f) / (1.0f - firstGlow);
}

/// Lit through the light cache.
void lookLikeParticles(ParticleShader& particles, ParticleMode mode) {
    particles.set(
        {{"mode", numberOf(mode)}, {"lightcache", 1.0}, {"scattering", numberOf(Scattering::approximate)}});
}

} // namespace

// `extinction` is the optical depth that "smoketransp" expresses as the share of light let
// through: 0.5 becomes exp(-0.5), about 0.61. A larger value makes denser smoke.
void lookLikeSmoke(Simulator& simulator, const Color& color, float extinction) {
    constexpr double fromSimpleColor = 5;
    simulator.set({{"darg", fromSimpleColor},
                   {"simple_color", toVector(color)},
                   {"smoketransp", std::exp(-extinction)},
                   {"skiptransp", 0.9995},
                   {"stoptransp", 0.004},
                   {"rendstep", 70.0},
                   {"rendshadstep", 150.0},
                   {"jitter", 1.0},
                   {"lightcache", 1.0},
                   {"optvolpass", 1.0},
                   {"noscatter", numberOf(Scattering::approximate)},
                   {"brdfscatter", 0.8},
                   {"brdfscatternogi", 0.8}});
}

// Adds fire to a simulator that already has its smoke. `extinction` scales the brightness of the
// flames.
void lookLikeFire(Simulator& simulator, float extinction) {
    constexpr double gridBasedSelfShadow = 2;
    // The fire's light spreads through the smoke until it is below "stoptransp", so that has to be small.
    simulator.set({{"earg", numberOf(GridChannels::ChT)},
                   {"fire_opacity_mode", numberOf(FireOpacityMode::additive)},
                   {"al_enable", 1.0},
                   {"al_decay", numberOf(LightDecay::inverseSquare)},
                   {"selfshadow", gridBasedSelfShadow},
                   {"gridreduct", 2.0},
                   {"stoptransp", 0.0001},
                   {"self_illum_map_min_pow", 0.001},
                   {"lightsmult", 3.5},
                   {"lightsmultself", 2.0},
                   {"subdivs", 2.0}});
    // As in a glowing body, red comes first and blue last.
    simulator.emissionRamp = [extinction](float place) {
        const float heat = heatAt(place);
        // The rising powers hold green and blue back: at half heat red is 0.31, green 0.05 and
        // blue 0.003, and at full heat they are 1, 0.42 and 0.09.
        return Color(std::pow(heat, 1.7f), 0.42f * std::pow(heat, 3.0f), 0.09f * std::pow(heat, 5.0f)) *
               extinction;
    };
}

// For a channel that holds a signed distance, negative inside: the surface is at 0 and the solid
// is below it.
void lookLikeSurface(Simulator& simulator, int channel) {
    simulator.set({{"rendMode", numberOf(RenderMode::isosurface)},
                   {"sarg", static_cast<double>(channel)},
                   {"surflevel", 0.0},
                   {"solidbelow", 1.0}});
}

// Here the channel is high inside the liquid, the opposite of a distance, so "solidbelow" is not
// set.
void lookLikeLiquid(Simulator& simulator) {
    simulator.set({{"rendMode", numberOf(RenderMode::isosurface)},
                   {"sarg", numberOf(GridChannels::ChT)},
                   {"surflevel", liquidSurface},
                   {"sampler", numberOf(SamplerKind::bSpline)}});
}

void dressAsWater(Stage& stage, StagedSimulator& simulator) {
    // Keeps nothing of a hit, so that every render may share it.
    static SurfaceMaterial water(
        {.diffuse = {0.0f, 0.02f, 0.04f}, .ior = 1.33f, .refraction = {0.62f, 0.86f, 0.95f}});
    // The wrapper is made in the stage's scene, while the one static material behind it lasts as
    // long as the program.
    simulator.node.surface = &stage.scene.make<RendererMaterial>(water);
}

void lookLikeFoam(ParticleShader& particles) {
    lookLikeParticles(particles, ParticleMode::mergedSpheres);
    particles.set(
        {{"ri", 1.6}, {"pvar", 0.3}, {"difmul", 0.7}, {"hlwidth", 0.15}, {"hlmult", 1.5}, {"optimize", 1.0}});
}

void lookLikeBubbles(ParticleShader& particles) {
    // Light goes from water into air at a bubble's wall, so the index is the inverse of water's,
    // about 0.75.
    constexpr double airInWater = 1.0 / 1.33;
    lookLikeParticles(particles, ParticleMode::bubbles);
    particles.set(
        {{"geommode", 1.0}, {"ri", airInWater}, {"bounces", 4.0}, {"color", Point3(0.05f, 0.3f, 0.45f)}});
}

void lookLikeDrops(ParticleShader& particles) {
    lookLikeParticles(particles, ParticleMode::spheres);
    particles.set({{"ri", 2.0}, {"color", Point3(0.8f, 0.92f, 1.0f)}, {"hlwidth", 0.3}, {"hlmult", 2.0}});
}

void lookLikeSpray(ParticleShader& particles, const Specks& specks) {
    lookLikeParticles(particles, ParticleMode::points);
    particles.set(
        {{"ptAlpha", specks.alpha}, {"ptSize", specks.size}, {"color", Point3(0.6f, 0.75f, 0.95f)}});
}

// `cellSize` is in the units of the particles' positions and goes to "fogres".
void lookLikeFog(ParticleShader& particles, double cellSize) {
    lookLikeParticles(particles, ParticleMode::fog);
    particles.set({{"fogres", cellSize}, {"fogmult", 0.006}, {"color", Point3(0.75f)}});
}

Color seaColor(const Vector& direction) {
    // Varies the bright light overhead alone, by some 60% either way, and leaves the water's own
    // gradient smooth.
    const float ripples = 1.0f + 1.2f * fractalNoise(direction * 7.0f, 2);
    return mix(Color(0.0f, 0.008f, 0.03f), Color(0.02f, 0.3f, 0.5f), smoothStep(-0.35f, 0.6f, direction.z)) +
           Color(2.2f, 2.8f, 3.0f) * (ripples * smoothStep(0.45f, 0.9f, direction.z));
}

Color gridPaperColor(const Vector& direction) {
    // In radians: some twenty-five squares across the preview's view, ruled with lines an eighth as wide.
    constexpr float square = 0.02f, line = 0.125f;
    // Subtracting the floor gives a fraction from 0 to 1 for negative angles too, so the squares
    // do not change at zero. An angle of 0.042 is 2.1 squares and on a line, while 0.05 is 2.5 and
    // between lines.
    const auto onLine = [](float place) { return place - std::floor(place) < line; };
    const bool isLine = onLine(std::atan2(direction.y, direction.x) / square) ||
                        onLine(std::asin(clampOrLow(direction.z, -1.0f, 1.0f)) / square);
    return isLine ? Color(0.1f, 0.12f, 0.16f) : Color(0.55f, 0.6f, 0.68f);
}

Color roomColor(const Vector& direction) {
    const auto window = [&](const Vector& towards, float width) {
        // A round window of `width` radians from its middle to its edge. The cosine falls as the
        // angle grows, so the limits go from the edge inwards: with 0.4, the light is full within
        // 0.32 and gone at 0.4.
        return smoothStep(std::cos(width), std::cos(0.8f * width), dot(direction, normalize(towards)));
    };
    const Color wall =
        mix(roomFloor * roomAmbient, Color(0.25f, 0.33f, 0.42f), smoothStep(0.0f, 0.2f, direction.z));
    return mix(wall, Color(0.05f, 0.09f, 0.16f), smoothStep(0.0f, 0.7f, direction.z)) +
           Color(9.0f, 8.5f, 7.5f) * window({-1.0f, -0.3f, 0.9f}, 0.4f) +
           Color(3.0f, 3.5f, 4.0f) * window({0.5f, 1.0f, 0.75f}, 0.3f);
}

// Replaces the whole camera but keeps its image size, which therefore has to be set first.
void aimCamera(Renderer& renderer, const Vector& position, const Vector& target, float fov) {
    renderer.camera =
        cameraLookingAt(position, target, fov, renderer.camera.imageWidth, renderer.camera.imageHeight);
}

// Aims a camera whose `fov` was chosen for a picture of 4 to 3. A wider picture keeps the height
// of that view and shows more at the sides.
void aimComposedCamera(Renderer& renderer, const Vector& position, const Vector& target, float fov) {
    constexpr int composedWidth = 4, composedHeight = 3;
    // In 64 bits, so that the products below cannot overflow.
    const auto width = static_cast<int64_t>(renderer.camera.imageWidth);
    const auto height = static_cast<int64_t>(renderer.camera.imageHeight);
    // The angle is across the width, which a narrower picture keeps.
    if (width * composedHeight > height * composedWidth) {
        // The tangent of half the angle grows with the width, not the angle itself. At 1920 by
        // 1080 the widening is 5760 / 4320, or 1.33, which turns 0.6 radians into 0.78.
        const float widening =
            static_cast<float>(width * composedHeight) / static_cast<float>(height * composedWidth);
        fov = 2.0f * std::atan(std::tan(0.5f * fov) * widening);
    }
    aimCamera(renderer, position, target, fov);
}

void addAmbientLight(Renderer& renderer, const Color& color) {
    // The constant is indirect light, so global illumination is switched on along with it.
    renderer.sequence.settings.globalIllumination = true;
    renderer.world.indirect.constant = color;
}

// Makes `color` the light that arrives at `target`. A point lamp weakens with the squared
// distance, which the factor cancels: from 2 units away it is 4 times as strong. A scene can so
// move a lamp without changing its exposure. At the target itself the factor would be 0 and the
// lamp black.
void addLamp(Renderer& renderer, const Vector& position, const Vector& target, const Color& color) {
    renderer.world.lamps.push_back(Lamp::point(position, color * lengthSqr(position - target)));
}

} // namespace standin

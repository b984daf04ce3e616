#include "standin/preview/looks.h"

#include "grid/grid_channels.h"
#include "platform/simulator/render_mode.h"
#include "volume/shader_params.h"

namespace standin {
namespace {

/// From 0 where the fire begins to show to 1 at its hottest, for a place in the temperature's range.
float heatAt(float place) {
    constexpr float firstGlow = 0.15f;
    return std::max(place - firstGlow, 0.0f) / (1.0f - firstGlow);
}

} // namespace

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
        return Color(std::pow(heat, 1.7f), 0.42f * std::pow(heat, 3.0f), 0.09f * std::pow(heat, 5.0f)) *
               extinction;
    };
}

void lookLikeSurface(Simulator& simulator, int channel) {
    simulator.set({{"rendMode", numberOf(RenderMode::isosurface)},
                   {"sarg", static_cast<double>(channel)},
                   {"surflevel", 0.0},
                   {"solidbelow", 1.0}});
}

void aimCamera(Renderer& renderer, const Vector& position, const Vector& target, float fov) {
    renderer.camera =
        cameraLookingAt(position, target, fov, renderer.camera.imageWidth, renderer.camera.imageHeight);
}

void aimComposedCamera(Renderer& renderer, const Vector& position, const Vector& target, float fov) {
    constexpr int composedWidth = 4, composedHeight = 3;
    const auto width = static_cast<int64_t>(renderer.camera.imageWidth);
    const auto height = static_cast<int64_t>(renderer.camera.imageHeight);
    // The angle is across the width, which a narrower picture keeps.
    if (width * composedHeight > height * composedWidth) {
        const float widening =
            static_cast<float>(width * composedHeight) / static_cast<float>(height * composedWidth);
        fov = 2.0f * std::atan(std::tan(0.5f * fov) * widening);
    }
    aimCamera(renderer, position, target, fov);
}

void addAmbientLight(Renderer& renderer, const Color& color) {
    renderer.sequence.settings.globalIllumination = true;
    renderer.world.indirect.constant = color;
}

void addLamp(Renderer& renderer, const Vector& position, const Vector& target, const Color& color) {
    renderer.world.lamps.push_back(Lamp::point(position, color * lengthSqr(position - target)));
}

} // namespace standin

#pragma once

#include "platform/simulator/render_mode.h"
#include "standin/renderer/renderer.h"
#include "standin/simulator/particle_shader.h"
#include "standin/simulator/simulator.h"
#include "standin/simulator/stage.h"

// The settings that the preview's scenes start from.

namespace standin {

/// A choice as the value of a parameter.
template <typename Enum>
double numberOf(Enum choice) {
    return static_cast<double>(choice);
}

/// Lit smoke that shadows itself. `extinction` is that of one cell of density 1.
void lookLikeSmoke(Simulator& simulator, const Color& color, float extinction);

/// Has the upper part of the temperature's range glow, and light the smoke and the scene. `extinction` is
/// that of one cell of the hottest fire.
void lookLikeFire(Simulator& simulator, float extinction);

/// The surface where `channel` passes 0, solid where it is below: the look of a level set.
void lookLikeSurface(Simulator& simulator, int channel);

/// The level of the surface of a liquid, in the temperature's channel, which holds the share of each cell
/// that is liquid.
inline constexpr double liquidSurface = 0.5;

/// The surface of a liquid, smoothed as it is sampled.
void lookLikeLiquid(Simulator& simulator);

/// Has the node that shows `simulator` wear clear water, which mirrors and refracts what lies around.
void dressAsWater(Stage& stage, StagedSimulator& simulator);

/// Spheres that fuse where they touch, with a wall between them: the look of foam.
void lookLikeFoam(ParticleShader& particles);

/// Air in water, as a primitive: only the outer wall of overlapping spheres shows, and it mirrors and
/// refracts what lies around.
void lookLikeBubbles(ParticleShader& particles);

/// Clear drops that refract what lies behind them.
void lookLikeDrops(ParticleShader& particles);

/// How the spray's specks show: each is `size` pixels wide, and hides `alpha` of what it covers.
struct Specks {
    double size = 1.8, alpha = 0.03;
};

/// Specks too small to be seen one by one, which together make a haze.
void lookLikeSpray(ParticleShader& particles, const Specks& specks = {});

/// The particles splatted into a grid of cells `cellSize` wide, in world units, and shown as smoke.
void lookLikeFog(ParticleShader& particles, double cellSize);

/// The sea from within, as a background: dark below, and bright where the sky shines through the waves.
Color seaColor(const Vector& direction);

/// Ruled squares, as a backdrop for heat haze, which shows only as it bends what lies behind it.
Color gridPaperColor(const Vector& direction);

/// The floor of the room that a liquid mirrors, and the light that reaches it from everywhere.
inline constexpr Color roomFloor(0.6f), roomAmbient(0.06f, 0.09f, 0.14f);

/// A dim room with two large windows, as a background for a liquid to mirror. Its walls rise from the shade
/// that a floor of `roomFloor` has far away, so that a view up to the horizon sees no edge where it ends.
Color roomColor(const Vector& direction);

/// Keeps the size of the camera's image.
void aimCamera(Renderer& renderer, const Vector& position, const Vector& target, float fov);

/// As `aimCamera`, for a view that is composed in a picture of 4:3 with that `fov`: a wider picture sees as
/// far up and down, and a narrower one as far to the sides.
void aimComposedCamera(Renderer& renderer, const Vector& position, const Vector& target, float fov);

void addAmbientLight(Renderer& renderer, const Color& color);

/// A point lamp that shines with `color` on what lies at `target`.
void addLamp(Renderer& renderer, const Vector& position, const Vector& target, const Color& color);

} // namespace standin

/*
 * Builds the scenes whose simulators are drawn as volumes or surfaces from grids. A builder has
 * its cache made on first use, applies one or more looks to the simulator, and then adjusts single
 * parameters. The order matters, because looks and later calls set some of the same parameters.
 * The world, the light and the camera follow, and the camera needs its image size beforehand.
 */
#include "standin/preview/gallery/volume_scenes.h"

#include "grid/grid_channels.h"
#include "platform/simulator/render_mode.h"
#include "standin/host/shapes.h"
#include "standin/host/texmaps.h"
#include "standin/preview/gallery/noise.h"
#include "standin/preview/gallery/procedural_caches.h"
#include "standin/preview/looks.h"
#include "standin/renderer/host_plugin/material.h"
#include "volume/shader_params.h"

namespace standin {
namespace {

constexpr Vector up(0.0f, 0.0f, 1.0f);

/// A floor that fades into a dark room, a warm lamp on the left and a cool one behind.
void buildStudio(Renderer& renderer) {
    constexpr Color ambient(0.035f, 0.045f, 0.07f), floorColor(0.11f);
    constexpr Vector middle(0.0f, 0.0f, 0.6f);
    renderer.world.addPlane({}, up, {.diffuse = floorColor});
    // The same colour as the floor under the ambient light alone, which hides where the floor
    // ends.
    renderer.world.setBackground(ambient * floorColor);
    renderer.world.horizon = 100.0f;
    addAmbientLight(renderer, ambient);
    addLamp(renderer, {-2.3f, -0.45f, 2.0f}, middle, {1.7f, 1.4f, 1.05f});
    addLamp(renderer, {2.4f, 1.2f, 1.6f}, middle, {0.16f, 0.26f, 0.45f});
}

/// A sky that pales towards the horizon.
Color skyColor(const Vector& direction) {
    // The square root makes the warm band thin, as the colour changes fastest just over the
    // horizon. Directions below it get the horizon's colour.
    return mix(Color(0.8f, 0.45f, 0.25f), Color(0.05f, 0.12f, 0.35f),
               std::sqrt(smoothStep(0.0f, 0.25f, direction.z)));
}

} // namespace

void buildSmokeScene(Stage& stage, CacheFolder& caches) {
    // The cache goes by its name, so a plume of another height needs another name, as the
    // instances have.
    StagedSimulator& smoke = stage.addSimulator(caches.provide("plume", [] { return makePlume(240); }));
    lookLikeSmoke(smoke, Color(0.5f), 0.5f);
    buildStudio(stage.renderer);
    aimComposedCamera(stage.renderer, {0.3f, -3.2f, 0.85f}, {0.22f, 0.0f, 0.6f}, 0.6f);
}

void buildFireScene(Stage& stage, CacheFolder& caches) {
    StagedSimulator& fire = stage.addSimulator(caches.provide("flames", makeFlames));
    lookLikeSmoke(fire, Color(0.4f), 0.3f);
    // After the smoke's look, as both set "stoptransp" and the fire needs its own, much smaller
    // value.
    lookLikeFire(fire, 0.24f);
    fire.set({{"rendMode", numberOf(RenderMode::volumetricGeometry)}});

    Renderer& renderer = stage.renderer;
    constexpr Color night(0.012f, 0.017f, 0.035f), ground(0.3f);
    renderer.world.addPlane({}, up, {.diffuse = ground});
    renderer.world.setBackground(night * ground);
    constexpr int stones = 13;
    // The counter is a float so that `stone / stones` is a fraction of a turn. Whole numbers this
    // small are exact, so the loop still runs 13 times.
    for (float stone = 0; stone < stones; ++stone) {
        const Vector place = RuxUtils::pointOnSphere(0.0f, stone / stones) * 0.36f;
        const float radius = 0.058f + 0.025f * fractalNoise(place * 9.0f, 1);
        // The centre is only 0.3 of the radius above the floor, so the stones are sunk into the
        // ground.
        renderer.world.addSphere(place + up * (0.3f * radius), radius, {.diffuse = Color(0.25f)});
    }
    addAmbientLight(renderer, night);
    addLamp(renderer, {1.5f, 0.8f, 2.2f}, up, {0.04f, 0.06f, 0.11f});
    aimComposedCamera(renderer, {0.0f, -3.0f, 0.95f}, {0.0f, 0.0f, 0.52f}, 0.64f);
}

void buildLiquidScene(Stage& stage, CacheFolder& caches) {
    auto& ball = stage.scene.make<TriObject>();
    // Slightly smaller than the splash's grid, which reaches 0.6 to each side. The pool then ends
    // in a round edge and not at the flat walls of the grid.
    makeSphere(ball.mesh, 0.57f, 96);
    INode& cutter = stage.scene.addNode(u"Cutter", &ball, Transform::translation(up * 0.24f));

    StagedSimulator& liquid = stage.addSimulator(caches.provide("splash", makeSplash));
    dressAsWater(stage, liquid);
    // The grid starts at -0.02, so this leaves its bottom 0.001 above the floor, where the two
    // surfaces do not coincide.
    liquid.node.setTransform(0, Transform::translation(up * 0.021f));
    lookLikeLiquid(liquid);
    liquid.set({{"rendstep", 100.0}, {"usegizmo", 1.0}, {"gizmo", std::vector{&cutter}}});

    Renderer& renderer = stage.renderer;
    renderer.world.addPlane({}, up, {.diffuse = roomFloor});
    renderer.world.background = roomColor;
    addAmbientLight(renderer, roomAmbient);
    addLamp(renderer, {-1.2f, -0.4f, 1.5f}, {}, {0.9f, 0.85f, 0.75f});
    aimComposedCamera(renderer, {0.3f, -2.3f, 1.2f}, {0.02f, 0.0f, 0.2f}, 0.56f);
}

// Shows the same smoke three times: plain on the left, displaced in the middle and motion-blurred
// on the right.
void buildMotionScene(Stage& stage, CacheFolder& caches) {
    const auto addMushroom = [&](float x) -> Simulator& {
        StagedSimulator& smoke = stage.addSimulator(caches.provide("mushroom", makeMushroom));
        lookLikeSmoke(smoke, Color(0.5f), 0.55f);
        smoke.node.setTransform(0, Transform::translation({x, 0.0f, 0.0f}));
        // Off for each mushroom at first, since the renderer's motion blur is on for the whole
        // picture. The right one turns it on again.
        smoke.set({{"mbmult", 0.0}});
        return smoke;
    };
    // Three unrelated noises in the three colour channels, which the displacement reads as the
    // parts of a vector.
    Texmap* bulges = &stage.scene.make<ProceduralMap>(
        [](ShadeContext& context) { return toColor(vectorNoise(context.UVW(0) * 10.0f, 3)); });
    const ParameterTable displaced{{"displacement", 1.0},
                                   {"displ2", bulges},
                                   {"displmul", 7.0},
                                   {"displ2d", numberOf(DisplacementMode::vectorAtSample)},
                                   {"sarg", numberOf(GridChannels::ChSmoke)},
                                   {"surflevel", 0.5}};
    addMushroom(-0.85f);
    addMushroom(0.0f).set(displaced);
    addMushroom(0.85f).set({{"mbmult", 1.0}});

    buildStudio(stage.renderer);
    stage.renderer.sequence.settings.motionBlur.on = true;
    aimComposedCamera(stage.renderer, {0.0f, -4.6f, 1.3f}, {0.0f, 0.0f, 0.5f}, 0.55f);
}

void buildInstancesScene(Stage& stage, CacheFolder& caches) {
    // Coarser than the plume of the smoke scene, with 96 cells in height instead of 240, as there
    // are 144 copies.
    StagedSimulator& smoke = stage.addSimulator(caches.provide("small_plume", [] { return makePlume(96); }));
    lookLikeSmoke(smoke, Color(0.6f), 1.0f);
    // Every copy would have a light cache of its own.
    smoke.set({{"lightcache", 0.0}});
    constexpr Vec3i field(12, 12, 1);
    for (int index = 0; index < field.cellCount(); ++index) {
        // Centres the columns on x = 0: they run from -8.25 to 8.25 in steps of 1.5, while the
        // rows go back from 0 to 22.
        const Vector place =
            mulEach(field.cellAt(index).toVector() - Vector(5.5f, 0.0f, 0.0f), {1.5f, 2.0f, 0.0f});
        // Chance comes from the place, so the field is the same for each render. At noise of 0.5
        // either way, a copy is 0.65 to 1.35 times as large, turned by up to a radian and shifted
        // by up to 0.6.
        const Vector chance = vectorNoise(place * 1.37f, 1);
        // Scales and turns the copy about its own foot before moving it. Moved first, it would be
        // swung around the middle of the field and its distance scaled too.
        smoke.copies.push_back(
            Transform::scaling(Vector(1.0f + 0.7f * chance.z))
                .then(Transform::rotation(up, 2.0f * chance.x))
                .then(Transform::translation(place + Vector(chance.y, chance.x, 0.0f) * 1.2f)));
    }

    Renderer& renderer = stage.renderer;
    renderer.world.addPlane({}, up, {.diffuse = {0.2f, 0.17f, 0.16f}});
    renderer.world.background = skyColor;
    renderer.world.horizon = 100.0f;
    // Assigned, not added, so the sun is the only lamp.
    renderer.world.lamps = {Lamp::directional({-1.0f, 0.25f, 0.4f}, {1.6f, 1.0f, 0.55f})};
    addAmbientLight(renderer, {0.1f, 0.14f, 0.26f});
    aimComposedCamera(renderer, {1.2f, -4.9f, 1.15f}, {0.0f, 3.0f, 0.9f}, 0.8f);
}

} // namespace standin

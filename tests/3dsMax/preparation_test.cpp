/*
 * Runs prepareRenderData() on a small simulated scene and checks what it leaves behind, from the
 * grid's box, shutter, velocities and maps to warnings and the light that fire casts. A typical
 * test writes a cache frame, changes the simulator's parameters or the renderer's settings,
 * prepares, and then reads the volume, the log or the recorded light. A shader that is ready for a
 * time is skipped, so preparing time 0 again goes through prepareAnew(). Parameters, settings and
 * log entries carry over between the preparations of one test.
 */
#include "3dsMax/ruxo_render_max/prepare/render_data.h"
#include "standin/host/modifiers.h"
#include "standin/host/shapes.h"
#include "standin/host/texmaps.h"
#include "tests/3dsMax/recording_light.h"
#include "tests/3dsMax/render_fixture.h"
#include "tests/support/heap_faults.h"

#include <thread>

namespace {

using test::isNear;

class Preparing : public test::RenderFixture {
protected:
    Preparation prepare(Ticks time = 0, const PrepareOptions& options = fullPreparation) {
        return prepareRenderData(simulator, shader, time, true, options);
    }
    /// Also when the shader is ready for that time.
    Preparation prepareAnew(const PrepareOptions& options = fullPreparation) {
        shader.getRenderData().preparedTime = noTime;
        return prepare(0, options);
    }

    IVolumeShader3dsMax& shader = addShader();
    RuxUtils::RenderSettings& settings = core.sequence.settings;
};

TEST_F(Preparing, PlacesTheGridByTheFrameTheModifiersAndTheNode) {
    standin::TuvoFrame frame = smokeCube();
    frame.transform = Transform::scaling(Vector(2.0f)).then(Transform::translation({8, 8, 0}));
    writeCache(frame);
    node.setTransform(0, Transform::translation({100, 0, 0}));
    ASSERT_EQ(prepare(), Preparation::done);
    // The frame's transform leads from object space to cells, so the box needs its inverse: cells
    // 0 to 16 become (0 - 8) / 2 = -4 to (16 - 8) / 2 = 4. The node then adds 100 along x.
    EXPECT_EQ(shader.getBoundingBox(), (Box{{96, -4, 0}, {104, 4, 8}}));
    EXPECT_EQ(prepare(), Preparation::skipped);
    EXPECT_TRUE(log.contains("prepareRenderData() of Smoke 0\n") &&
                log.contains("skip prepareRenderData() preparedTime:0 t:0\n"));

    standin::XForm lower, disabled, upper;
    lower.position = Transform::translation({0, 0, 1});
    lower.gizmo = Transform::scaling(Vector(2.0f));
    disabled.gizmo = Transform::scaling(Vector(9.0f));
    disabled.enabled = false;
    upper.gizmo = Transform::translation({0, 5, 0});
    standin::ModifierStack inner(simulator.object, {&lower}), outer(inner, {&upper, &disabled});
    node.ReplaceReference(0, &outer);
    settings.sceneOffset = {{100, 0, 0}};
    prepareAnew();
    // In z, `position` moves 0 to 8 up to 1 to 9 before the gizmo doubles it to 2 to 18. In y, -4
    // to 4 is doubled and then moved by 5. The disabled modifier has no effect, and sceneOffset
    // takes away the node's 100.
    EXPECT_EQ(shader.getBoundingBox(), (Box{{-8, -3, 2}, {8, 13, 18}}));
}

// Goes from the weakest source to the strongest: the duration in the settings, the camera's
// interval, the node's shutter, and an interval imposed by the caller. The weaker sources stay set
// at each step, so the result shows which one wins.
TEST_F(Preparing, FindsTheShutterInOrderOfPrecedence) {
    const auto shutter = [&](const MotionBlurOverride* imposed = nullptr) {
        const ShutterInterval found = shader.getMotionBlurInterval(1600, &node, imposed);
        return std::tuple(found.motionBlur, found.start, found.end);
    };
    settings.motionBlur.duration = 0.5f;
    // Half of a 160-tick frame is 80 ticks, laid evenly around 1600. The interval is filled in
    // even while blur is off.
    EXPECT_EQ(shutter(), std::tuple(false, 1560, 1640));
    settings.motionBlur.on = true;
    settings.motionBlur.cameraInterval = {{1590.5, 1700.9}};
    EXPECT_EQ(shutter(), std::tuple(true, 1590, 1700));
    renderer.nodeShutters[&node] = {0, 40};
    // The node's shutter counts from the time asked for, 1600 + 40, whereas the imposed one below
    // is absolute.
    EXPECT_EQ(shutter(), std::tuple(true, 1600, 1640));
    const MotionBlurOverride imposed{{}, 1, 100, 260};
    EXPECT_EQ(shutter(&imposed), std::tuple(true, 100, 260));
    renderer.core = nullptr;
    EXPECT_EQ(shutter(), std::tuple(false, 1600, 1600));
}

TEST_F(Preparing, MotionBlurMovesTheGridAndSeesItsVelocity) {
    standin::TuvoFrame frame = smokeCube();
    frame.addVectorGrid(GridChannels::ChVelX,
                        [](const Vector& cell) { return Vector(10.0f * cell.x, 60, 90); });
    writeCache(frame);
    node.animate([](Ticks time) { return Transform::translation({static_cast<float>(time), 0, 0}); });
    settings.motionBlur = {.on = true, .duration = 0.5f, .intervalCenter = 0.25f, .cameraInterval = {}};
    simulator.set({{"mbmult", 2.0}, {"mbgrid", 1.0}});
    ASSERT_EQ(prepare(), Preparation::done);

    // A duration of 0.5 around a centre of 0.25 opens the shutter from tick 0 to 80. The node
    // moves one unit per tick, so the box grows from 16 to 16 + 80 = 96.
    EXPECT_EQ(shader.getBoundingBox(), (Box{{0, 0, 0}, {96, 16, 16}}));
    EXPECT_EQ(volume().getTransformAtTime(1.0f).transformPoint({81, 1, 1}), Vector(1.0f));
    EXPECT_EQ(volume().params.shutterLength, 0.5f);
    EXPECT_EQ(volume().params.shutterCentre, 0.25f);
    // mbmult doubles the stored velocity, 2 * (10 * 3, 60, 90). Between cells 3 and 4 it is
    // interpolated, so x below is 2 * 35 = 70.
    EXPECT_EQ(volume().getVelocity({3, 4, 5}), Vector(60, 120, 180));
    EXPECT_TRUE(isNear(volume().getVelocity({3.5f, 4, 5}), Vector(70, 120, 180), 1e-3f));
    ASSERT_TRUE(volume().motionBlurVelocity.present);
    EXPECT_NE(volume().motionBlurVelocity.data->cells[Vec3i(16).indexOf(Vec3i(8))], Color{});

    prepareAnew({.staticTransform = Applies::always});
    EXPECT_EQ(shader.getBoundingBox(), (Box{{0, 0, 0}, {16, 16, 16}}));

    // `settings` belongs to the renderer that is swapped out here, so blur is now off. The
    // velocity is still loaded, because the new renderer has a channel for it.
    standin::Renderer withChannel({.channels = {RuxUtils::ChannelId::velocity}});
    renderer.core = &withChannel;
    prepareAnew();
    EXPECT_FALSE(volume().params.motionBlurOn);
    EXPECT_EQ(volume().getVelocity({3, 4, 5}), Vector(60, 120, 180));
    EXPECT_EQ(timesLogged("no Grid Velocity"), 0);
}

TEST_F(Preparing, MotionBlurWithoutVelocityIsReported) {
    writeCache(smokeCube());
    settings.motionBlur.on = true;
    prepare();
    EXPECT_EQ(timesLogged("[WARNING] Smoke: There is no Grid Velocity channel in the cache"), 1);
    EXPECT_EQ(volume().getVelocity({3, 4, 5}), Vector{});
}

TEST_F(Preparing, ReadiesTheMapsInUseAndTheirSubMaps) {
    writeCache(smokeCube(), 1);
    node.setTransform(0, Transform::translation({100, 0, 0}));
    standin::ProceduralMap position([](ShadeContext& context) {
        return Color(context.P().x, context.PObjRelBox().y, static_cast<float>(context.CurTime()));
    });
    standin::ProceduralMap wrapper([&](ShadeContext& context) { return position.EvalColor(context).color; });
    standin::ProceduralMap unused([](ShadeContext&) { return Color(1.0f); });
    wrapper.subMaps = {nullptr, &position};
    simulator.set({{"darg", 4.0}, {"dtxt", &wrapper}, {"etxt", &unused}, {"displ2", &unused}});
    prepare(160);
    // x is 2 plus the node's 100. The relative box runs from -1 to 1, so 12 of 16 cells give 2 *
    // 12 / 16 - 1 = 0.5. Tick 160 is frame 1, the one the cache was written for.
    EXPECT_EQ(volume().sampleMapAt(TextureMap::diffuse, {2, 12, 0}), Color(102, 0.5f, 160));
    EXPECT_FALSE(unused.loaded);
    EXPECT_FALSE(volume().hasTexture(TextureMap::fineDisplacement));
    EXPECT_EQ(volume().SampleTexture(TextureMap::opacity, {}, {}).alpha, 0.0f);
}

TEST_F(Preparing, DisplacementSeesItsMapsReadyAndPlaced) {
    writeCache(smokeCube());
    node.setTransform(0, Transform::translation({100, 0, 0}));
    std::atomic<int> placed = 0, misplaced = 0;
    standin::ProceduralMap surface([&](ShadeContext& context) {
        // The node stands at 100, so an x of 90 or less means that the map was asked before the
        // node's transform reached the context.
        ++(context.P().x > 90.0f ? placed : misplaced);
        return Color(context.PObj().z);
    });
    standin::ProceduralMap bumps([](ShadeContext&) { return Color(1.0f); });
    simulator.set({{"stex", &surface},
                   {"surflevel", 8.0},
                   {"displacement", 1.0},
                   {"displmul", 1.0},
                   {"displ2d", 1.0},
                   {"displ2", &bumps}});
    prepare();
    EXPECT_TRUE(volume().flags.has(ShaderFlag::displacement));
    // Nothing has been rendered yet, so these calls show that prepare() itself evaluates the
    // surface map.
    EXPECT_GT(placed, 0);
    EXPECT_EQ(misplaced, 0);

    simulator.keepFrame = false;
    prepareAnew();
    EXPECT_FALSE(volume().flags.has(ShaderFlag::displacement)) << "only a held record is displaced";
}

TEST_F(Preparing, AnOpenCutterIsReportedAndAnUnusedOneForgotten) {
    writeCache(smokeCube());
    auto& sheet = scene.make<TriObject>();
    // A single triangle encloses nothing, and each of its edges has just one face. The cutter tree
    // is built nonetheless, along with the warning.
    const Point3 vertices[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const Face faces[] = {{{0, 1, 2}}};
    sheet.mesh.setGeometry(vertices, faces);
    simulator.set({{"usegizmo", 1.0}, {"gizmo", std::vector<INode*>{&scene.addNode(u"Cutter", &sheet)}}});
    prepare();
    EXPECT_NE(volume().cutterTree, nullptr);
    EXPECT_EQ(timesLogged("The Render Cutter Geometry has open edges!"), 1);

    standin::makeBox(sheet.mesh, {Vector(0.0f), Vector(1.0f)});
    sheet.notifyDependents(Interval::forever(), allParts, RefMessage::change);
    prepareAnew();
    // The log is kept across preparations, so this is still the first warning; the closed box
    // added none.
    EXPECT_EQ(timesLogged("open edges"), 1);

    simulator.set({{"usegizmo", 0.0}});
    prepareAnew();
    EXPECT_EQ(volume().cutterTree, nullptr);
}

TEST_F(Preparing, WarnsOfRendererSettingsUnlessQuiet) {
    writeCache(standin::TuvoFrame(Vec3i(100)));
    simulator.set({{"rendMode", 1.0}, {"earg", 1.0}, {"darg", 5.0}, {"lightcache", 1.0}});
    settings.maxTransparencyLevels = 345;
    settings.globalIllumination = settings.clampsRayIntensity = true;
    settings.imageSampler = RuxUtils::ImageSampler::progressive;
    prepare(0, unlitPreparation);
    EXPECT_EQ(timesLogged("[WARNING]"), 0);
    EXPECT_FALSE(volume().flags.has(ShaderFlag::lightCache));

    prepareAnew();
    // 346 is twice the diagonal of the 100-cell cube, 2 * 173.2, as a whole number. A limit of 345
    // is one short and is already reported.
    EXPECT_EQ(timesLogged("Max transparency levels of Ruxo to about 346."), 1);
    EXPECT_EQ(timesLogged("Smoke: Rendering in GI mode without using the Zorvane Fire Lights"), 1);
    EXPECT_EQ(timesLogged("Smoke: Using the Progressive sampler with the Volume Light Cache"), 1);

    settings.maxTransparencyLevels = 346;
    manager.block.setInt(SceneSetting::probabilisticShading, 0, 1);
    simulator.set({{"al_enable", 1.0}, {"fire_opacity_mode", 1.0}});
    prepareAnew({.noLightCache = Applies::always});
    // Three warnings come from the preparation before and one is new. The limit is now 346 and
    // al_enable is on, so those two complaints are not repeated.
    EXPECT_EQ(timesLogged("[WARNING]"), 4);
    EXPECT_EQ(timesLogged("Smoke: The 'Fully Visible' Fire Opacity Mode"), 1);
    EXPECT_EQ(volume().params.fireOpacityMode, FireOpacityMode::smoke);
    EXPECT_TRUE(volume().flags.has(ShaderFlag::lightCache));
    // The second renderer shades a fully visible fire probabilistically as it is.
    scene.renderer = &scene.make<standin::WithParams<HostRenderer>>(RuxUtils::secondRendererClassId);
    prepareAnew();
    EXPECT_EQ(volume().params.fireOpacityMode, FireOpacityMode::additive);
    scene.renderer = &renderer.hostObject;

    // The block still holds 1 for probabilisticShading, but without scene objects that no longer
    // changes the fire's mode.
    scene.sceneObjects.clear();
    prepareAnew();
    EXPECT_EQ(volume().params.fireOpacityMode, FireOpacityMode::additive);

    // Only as a primitive does the volume spend a transparency level on each step.
    settings.maxTransparencyLevels = 345;
    simulator.set({{"rendMode", 0.0}});
    prepareAnew();
    EXPECT_EQ(timesLogged("Max transparency levels of Ruxo to about"), 1);
}

TEST_F(Preparing, ALightCacheWithoutRoomLeavesNoShaderPointingAtFreedRamps) {
    writeCache(smokeCube());
    simulator.set({{"earg", 2.0}, {"darg", 2.0}, {"lightcache", 1.0}});
    IVolumeShader3dsMax& sibling = addShader();
    prepareRenderData(simulator, sibling, 0, true, fullPreparation);
    ASSERT_NE(volume(1).emissionColorTable, nullptr);

    Preparation outcome = Preparation::done;
    // Each round grants one more allocation, so the fault strikes later and later until it reaches
    // a step that reports outOfMemory. Faults with another outcome let the loop go on.
    for (int granted = 0; granted < 100 && outcome != Preparation::outOfMemory; ++granted) {
        // The last fault may have struck the loader, which then reads the frame again.
        prepareAnew();
        // The fault ends with the round, so the first prepareAnew() of the next round has a
        // working heap.
        const test::HeapFault fault(granted);
        outcome = prepareAnew();
    }
    ASSERT_EQ(outcome, Preparation::outOfMemory);
    EXPECT_TRUE(volume(0).outOfMemory);
    EXPECT_EQ(simulator.colorSource, nullptr);
    for (const int index : {0, 1}) {
        // The sibling took no part in the loop but shared the freed ramps, so its pointers must be
        // cleared too. On the second pass they are still null, although the first shader has been
        // prepared again.
        EXPECT_FALSE(volume(index).emissionColorTable || volume(index).diffuseColorTable);
        // The sibling had been ready for time 0; getting `done` and not `skipped` shows that the
        // failure took that mark away.
        EXPECT_EQ(prepareRenderData(simulator, *simulator.shaders[index], 0, true, fullPreparation),
                  Preparation::done);
        EXPECT_EQ(volume(index).diffuseColorTable, simulator.colorSource);
        EXPECT_FALSE(volume(index).outOfMemory);
    }
}

TEST_F(Preparing, TheProgressWindowServesOnlyTheUserInterfaceThread) {
    EXPECT_EQ(volume().getProgressCallback(), nullptr) << "the host is quiet";
    scene.quiet = false;
    RuxUtils::ProgressCallback* window = volume().getProgressCallback();
    if (!window) GTEST_SKIP() << "This system shows no windows.";

    // A count of 2^40 does not fit in 32 bits, so the window is judged by its fraction and not by
    // its raw numbers.
    constexpr int64_t cells = int64_t{1} << 40;
    EXPECT_FALSE(volume().progressUpdate(cells / 4, cells));
    EXPECT_NEAR(static_cast<double>(window->getProgress()) / window->getTotal(), 0.25, 1e-6);
    window->setAbort(1);
    EXPECT_TRUE(volume().progressUpdate(cells / 2, cells));
    // The thread is joined before progressEnd(), so it asks while the window is still in use.
    std::jthread([&] { EXPECT_EQ(volume().getProgressCallback(), nullptr); }).join();
    volume().progressEnd();

    EXPECT_EQ(volume().getProgressCallback(), window);
    EXPECT_FALSE(volume().progressUpdate(0, cells)) << "each pass starts uncancelled";
    volume().progressEnd();
}

class FireLighting : public Preparing {
protected:
    FireLighting() {
        standin::TuvoFrame frame = smokeCube();
        frame.addGrid(GridChannels::ChT, [](const Vector& cell) { return cell.z; });
        writeCache(frame);
        // Registers the class whose light records what createFireLights() and the preparations
        // give it.
        scene.classes.push_back(&lightClass);
        simulator.set({{"earg", 1.0},
                       {"al_enable", 1.0},
                       {"csubdivs", 12.0},
                       {"gisubdivs", 34.0},
                       {"radmult", 2.0},
                       {"lightsmult", 8.0}});
    }

    test::RecordingLightClass lightClass;
    test::RecordingLight& light = lightClass.light;
};

TEST_F(FireLighting, AddsALightOnlyForAFireThatIsToLightTheScene) {
    const standin::ParameterTable wanted = simulator.values;
    // Each value alone must be enough to prevent the light. The full table is put back after each
    // try, so that one refusal cannot hide another.
    for (const auto& [name, value] : {std::pair{"earg", 0.0}, {"al_enable", 0.0}, {"rendMode", 2.0}}) {
        simulator.set({{name, value}});
        shader.createFireLights(simulator);
        simulator.values = wanted;
    }
    library.globals.skipOptionalPasses = true;
    shader.createFireLights(simulator);
    library.globals.skipOptionalPasses = false;
    node.hidden = true;
    shader.createFireLights(simulator);
    EXPECT_TRUE(scene.lights.empty());

    // The node is still hidden from the step above; persistlights lets its light through all the
    // same.
    simulator.set({{"persistlights", 1.0}});
    shader.createFireLights(simulator);
    ASSERT_EQ(scene.lights.size(), 1u);
    EXPECT_EQ(lightClass.source, &volume());
    EXPECT_STREQ(ZorString(scene.lights[0]->userProperties()).ptr(),
                 "Ruxo_Caustics_Subdivs = 12\r\nRuxo_Diffuse_Subdivs = 34\r\n");
}

TEST_F(FireLighting, FillsTheLightForEachFrame) {
    shader.createFireLights(simulator);
    prepare(0, unlitPreparation);
    EXPECT_EQ(light.sampleCount, 0u);
    simulator.set({{"darg", 5.0}, {"selfshadow", 2.0}, {"lightsmultself", 4.0}});
    // The unlit preparation was for time 0 as well, so the lit one has to clear that mark first.
    prepareAnew();
    EXPECT_GT(light.sampleCount, 0u);
    EXPECT_EQ(Vector(light.settings.multiplier, light.settings.selfMultiplier, light.settings.sizeScale),
              Vector(2, 1, 2));
    EXPECT_TRUE(volume().usesSelfIllumination());

    simulator.set({{"radmult", 0.0}});
    prepareAnew();
    EXPECT_TRUE(light.dark);

    simulator.set({{"radmult", 1.0}});
    // This is one frame on, where no cache was written. A different time needs no reset of
    // preparedTime.
    prepare(160);
    EXPECT_FALSE(light.dark);
    EXPECT_EQ(light.sampleCount, 0u) << "that frame is missing, and the last one's fire must not linger";
}

TEST_F(FireLighting, ItsOwnSmokeShadowsTheLightOnlyWhenAskedTo) {
    shader.createFireLights(simulator);
    const RuxUtils::ChildContext ray = core.newContext({{}, {0, 0, 1}});
    const auto ask = [&] {
        bool ownShadow = false;
        const bool passes = shader.isOwnFireLight(*ray, ownShadow);
        return std::pair(passes, ownShadow);
    };
    EXPECT_EQ(ask(), std::pair(false, false));
    ray->hostLight = &light;
    EXPECT_EQ(ask(), std::pair(true, false));
    light.settings.selfShadow = 1;
    // With selfShadow on, the light no longer passes, and the second value reports the shadow as
    // the shader's own.
    EXPECT_EQ(ask(), std::pair(false, true));
    shader.clearFireLightObject();
    // The ray's context still names the light, but the shader has forgotten that it is its own.
    EXPECT_EQ(ask(), std::pair(false, false));
}

} // namespace

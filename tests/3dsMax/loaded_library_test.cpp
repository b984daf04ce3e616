// Cache files become pixels through zorvane_ruxo, loaded by name.
#include "platform/host/notifications.h"
#include "platform/simulator/progress_helper.h"
#include "standin/host/shapes.h"
#include "standin/renderer/host_plugin/ray_shade_context.h"
#include "standin/renderer/host_plugin/render_progress.h"
#include "standin/renderer/memory.h"
#include "tests/support/staged_render.h"

namespace {

using RuxUtils::Ray;
using standin::Render;
using standin::StagedSimulator;
using standin::TuvoFrame;
using test::burningCube;
using test::isNear;
using test::renderRay;

// Passes through the middle of a cube of 16 cells at the origin, entering from far outside.
constexpr Ray alongX{{-500, 8, 8}, {1, 0, 0}};

/// Whether `opacity` is that of so many cells that each let 0.9 through. The march may drop its last step.
testing::AssertionResult isOpacityOf(const Color& opacity, float cells, float step = 0.5f) {
    // For 16 cells and a step of 0.5, `most` is 1 - 0.9^16 = 0.815 and `least` is 1 - 0.9^15.5 =
    // 0.805. The check accepts the middle, 0.810, give or take half the gap plus 0.001.
    const float most = 1 - std::pow(0.9f, cells), least = 1 - std::pow(0.9f, cells - step);
    return isNear(opacity, Color((most + least) / 2), (most - least) / 2 + 1e-3f);
}

using LoadedLibrary = test::StagedRender;
INSTANTIATE_TEST_SUITE_P(, LoadedLibrary, test::bothRoads, test::roadName);

// Fire of one colour over a plain background must give the mix of the two by opacity. With an
// opacity of 0.81 red is 2 * 0.81 = 1.62, and blue is 4 * 0.19 + 0.5 * 0.81 = 1.165.
TEST_P(LoadedLibrary, FireInSmokeGivesTheClosedFormPixel) {
    StagedSimulator& fire = addCache(burningCube());
    fire.set({{"earg", 1.0}, {"darg", 0.0}});
    fire.emissionRamp = [](float) { return Color(2, 1, 0.5f); };
    renderer.world.setBackground({0, 0, 4});
    const standin::Pixel seen = renderRay(stage, alongX);
    EXPECT_TRUE(isOpacityOf(seen.alpha, 16));
    EXPECT_TRUE(isNear(seen.color, mix(Color(0, 0, 4), Color(2, 1, 0.5f), seen.alpha.r), 2e-3f));
}

// The lamp shines from above. Smoke at z = 4 has 12 cells over it and smoke at z = 12 has 4, so
// the lower ray is darker by eight cells, a factor of 0.9^8 = 0.43.
TEST_P(LoadedLibrary, SmokeShadowsItselfAndTheFloor) {
    addCache(burningCube()).set({{"simple_color", Point3(1.0f)}, {"rendshadstep", 25.0}, {"noscatter", 1.0}});
    renderer.world.lamps = {standin::Lamp::directional({0, 0, 1}, Color(1.0f))};
    renderer.world.addPlane({0, 0, -4}, {0, 0, 1}, {.diffuse = Color(1.0f)});
    Render render(stage);
    ASSERT_TRUE(render.beginFrame());
    const auto seenAlongX = [&](float z) { return renderer.trace({{-500, 8, z}, {1, 0, 0}}).color.r; };
    EXPECT_NEAR(seenAlongX(4) / seenAlongX(12), std::pow(0.9f, 8.0f), 0.015f);
    // The ray starts between the cube and the floor, so it crosses no smoke itself. Lamp and floor
    // are both white, and what the floor lacks of 1 is the opacity of the 16 cells above it.
    EXPECT_TRUE(isOpacityOf(renderer.trace({{8, 8, -1}, {0, 0, -1}}).color.complement(), 16, 0.25f));
}

TEST_P(LoadedLibrary, DepthIsCountedInCellsWhereverTheGridLies) {
    TuvoFrame frame = burningCube();
    // This transform leads from the world to the grid: x from -4 to 4 becomes 0 to 16, and z from
    // 0 to 8 becomes 0 to 16. With the node moved by 100 this gives the bounds expected below.
    frame.transform = Transform::scaling(Vector(2.0f)).then(Transform::translation({8, 8, 0}));
    StagedSimulator& smoke = addCache(frame);
    smoke.node.setTransform(0, Transform::translation({100, 0, 0}));
    {
        Render render(stage);
        ASSERT_TRUE(render.beginFrame());
        EXPECT_EQ(render.bounds(), (Box{{96, -4, 0}, {104, 4, 8}}));
        // The way through the smoke is 8 units long, yet the opacity is that of 16 cells.
        EXPECT_TRUE(isOpacityOf(renderer.trace({{100, -50, 4}, {0, 1, 0}}).alpha, 16));
        EXPECT_EQ(renderer.trace({{0, -50, 4}, {0, 1, 0}}).alpha, Color{});
    }
    // The node makes the cube three times as large and turns it, and the count of cells must still
    // be 16. The Render above is closed first, so this placement is taken up by a new one.
    smoke.node.setTransform(0, Transform::scaling(Vector(3.0f)).then(Transform::rotation({0, 0, 1}, pi / 2)));
    EXPECT_TRUE(isOpacityOf(renderRay(stage, {{-500, 1, 4}, {1, 0, 0}}).alpha, 16));
    // Unlike the node's scale, this factor does change the depth: 16 cells now count as 32.
    smoke.frameScale = 2;
    EXPECT_TRUE(isOpacityOf(renderRay(stage, {{-500, 1, 4}, {1, 0, 0}}).alpha, 32, 1));
}

// The cubes fill x from 0 to 16 and from 40 to 56, so one ray crosses both and collects 32 cells.
TEST_P(LoadedLibrary, TwoSimulatorsShareOneFileAndHideOneAnother) {
    const std::string cache = addCache(burningCube()).cachePath;
    StagedSimulator& second = stage.addSimulator(cache);
    second.set({{"darg", 5.0}});
    second.node.setTransform(0, Transform::translation({40, 0, 0}));
    EXPECT_TRUE(isOpacityOf(renderRay(stage, alongX).alpha, 32, 1));
    // Both simulators name the same path, and the library must hold one frame for the two of them.
    EXPECT_EQ(library.frames.count(), 1);
    second.node.hidden = true;
    EXPECT_TRUE(isOpacityOf(renderRay(stage, alongX).alpha, 16));
}

TEST_P(LoadedLibrary, ACutterKeepsHalfOfAMovedCube) {
    auto& box = stage.scene.make<TriObject>();
    // The box reaches beyond the cube in y and z, so it cuts at x = 8 alone and leaves half of the
    // cells.
    standin::makeBox(box.mesh, {{-5, -5, -5}, {8, 25, 26}});
    const Transform moved = Transform::translation({100, 0, 0});
    StagedSimulator& smoke = addCache(burningCube());
    // Smoke and cutter get the same transform. If one of them were placed without it, the box
    // would miss the cube or cut it elsewhere.
    smoke.node.setTransform(0, moved);
    smoke.set(
        {{"usegizmo", 1.0}, {"gizmo", std::vector<INode*>{&stage.scene.addNode(u"Cutter", &box, moved)}}});
    if (GetParam() == test::asAtmosphere) {
        // Accepts 7.5 to 8.5 cells, that is, 8 with half a step of error to either side.
        EXPECT_TRUE(isOpacityOf(renderRay(stage, alongX).alpha, 8.5f, 1));
        return;
    }
    // Of the primitives, only an isosurface is cut.
    smoke.set({{"rendMode", 3.0}, {"sarg", 2.0}, {"surflevel", 0.5}});
    // The cut now lies at x = 108. The ray at 106 meets the kept, solid half and the one at 110
    // finds nothing.
    EXPECT_EQ(renderRay(stage, {{106, -50, 8}, {0, 1, 0}}).alpha, Color(1.0f));
    EXPECT_EQ(renderRay(stage, {{110, -50, 8}, {0, 1, 0}}).alpha, Color{});
}

// The still slab fills x from 12 to 20. Rays at 10 and 22 lie two cells outside it on either side,
// so they meet smoke just when the motion brings it there: the first at the start of the shutter,
// the second at its end.
TEST_P(LoadedLibrary, MotionBlurCarriesTheSmokeAlongItsVelocity) {
    TuvoFrame frame({32, 8, 8});
    frame.addGrid(GridChannels::ChSmoke, [](const Vector& p) { return p.x >= 12 && p.x < 20 ? 1.0f : 0.0f; });
    // Eight cells in a frame.
    frame.addVectorGrid(GridChannels::ChVelX, [](const Vector&) { return Vector(240, 0, 0); });
    addCache(frame);
    renderer.sequence.settings.motionBlur.on = true;
    Render render(stage);
    ASSERT_TRUE(render.beginFrame());
    const auto opacityAt = [&](float x, float time) {
        return renderer.trace({{x, -50, 4}, {0, 1, 0}}, {.time = time}).alpha;
    };
    EXPECT_TRUE(isOpacityOf(opacityAt(10, 0.01f), 8));
    EXPECT_TRUE(isOpacityOf(opacityAt(22, 1), 8));
    EXPECT_EQ(opacityAt(10, 1), Color{});
    EXPECT_EQ(opacityAt(22, 0.01f), Color{});
}

// Gives the simulator three bad paths in turn. Each must leave the picture empty, the simulator
// without a frame and the library with nothing stored; only the truncated file is reported as
// damaged.
TEST_P(LoadedLibrary, ADamagedOrMissingCacheLeavesNoFrame) {
    const std::string whole = burningCube().encode();
    const struct {
        const char* name;
        std::optional<std::string> bytes;
        int messages;
    } files[] = {{"footerless.tuv", whole.substr(0, whole.size() / 2), 1},
                 {"broken.tuv", TuvoFrame(Vec3i(-1)).encode(), 0},
                 {"missing.tuv", std::nullopt, 0}};

    StagedSimulator& smoke = addCache(burningCube());
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        // Made anew for each file, so that the counts below start from zero.
        const test::LibraryLog fresh;
        smoke.cachePath = test::scratchPath(file.name);
        // Without bytes no file is written, which is how the missing cache comes about.
        if (file.bytes) test::writeFile(smoke.cachePath, *file.bytes);
        EXPECT_EQ(renderRay(stage, alongX).alpha, Color{});
        EXPECT_EQ(smoke.currentFrame(), nullptr);
        EXPECT_TRUE(library.frames.empty());
        EXPECT_EQ(fresh.timesLogged("The input TUV cache file is damaged, incomplete"), file.messages);
    }
}

TEST(LoadedLibraryFrames, ALargerFrameAfterASmallerEqualsAFreshRenderOfIt) {
    // Large enough for a transparency map, and clear but for a slab that moves.
    const auto slabAt = [](const Vec3i& size, float z) {
        // Fills 16 whole layers from layer z on. The index of the first cell of layer 16 is also
        // the number of cells in 16 layers, for example 160 * 160 * 16 = 409600.
        TuvoFrame frame(size);
        std::vector<float>& cells = frame.grids[GridChannels::ChSmoke].cells;
        cells.resize(static_cast<size_t>(size.cellCount()));
        std::fill_n(cells.begin() + size.indexOf({0, 0, static_cast<int>(z)}), size.indexOf({0, 0, 16}),
                    1.0f);
        return frame;
    };
    // The first frame is smaller in x and z and has its slab at another height, so anything left
    // from it would show when the second is rendered.
    test::writeCache(slabAt({160, 160, 196}, 20), 1);
    const test::LibraryLog log;
    standin::RenderLibrary library;
    standin::Stage stage(library, {.threads = 4});
    StagedSimulator& smoke = stage.addSimulator(test::writeCache(slabAt({161, 160, 200}, 150), 2));
    smoke.set({{"rendMode", test::asPrimitive}, {"darg", 5.0}, {"optvolpass", 1.0}});
    constexpr Ray upwards{{80, 80, -10}, {0, 0, 1}};

    standin::Pixel second;
    {
        Render render(stage);
        ASSERT_TRUE(render.beginFrame(1));
        EXPECT_TRUE(isOpacityOf(stage.renderer.trace(upwards).alpha, 16));
        // Stays in the same Render, so whatever the first frame allocated is there to be reused.
        ASSERT_TRUE(render.beginFrame(2));
        second = stage.renderer.trace(upwards);
        // Confirms that the frame is large enough to get a map; otherwise the comparison below
        // would prove nothing about it.
        EXPECT_EQ(smoke.shaders[0]->buildTransparencyMap(4), TransparencyMapResult::built);
    }
    // The reference is rendered with the option off and by a new Render, and must match the
    // earlier pixel exactly.
    smoke.set({{"optvolpass", 0.0}});
    Render fresh(stage);
    ASSERT_TRUE(fresh.beginFrame(2));
    EXPECT_TRUE(isOpacityOf(second.alpha, 16));
    EXPECT_EQ(stage.renderer.trace(upwards), second);
}

/// A row of lit cubes. The eleventh, from which on the tree is asked, is out of sight and casts no shadow.
standin::Image renderCrowd(standin::RenderLibrary& library, double mode, int cubes, bool tree, int threads) {
    standin::Stage stage(library, {.threads = threads});
    stage.manager.listsInstances = tree;
    StagedSimulator& smoke = stage.addSimulator(test::writeCache(burningCube()));
    smoke.set({{"rendMode", mode}, {"darg", 5.0}, {"simple_color", Point3(0.5f)}});
    // Each copy is shifted so that the cubes overlap in the picture. The last index, 10, is
    // reached only when 11 cubes are asked for.
    for (float i = 0; i < static_cast<float>(cubes); ++i)
        smoke.copies.push_back(Transform::translation({9.3f * i, 3.1f * i, i < 10 ? 0.0f : -1000.0f}));
    stage.renderer.world.lamps = {standin::Lamp::directional({1, -1, 2}, Color(1.0f))};
    stage.renderer.camera = standin::cameraLookingAt({20, -110, 30}, {50, 20, 8}, 0.9f, 12, 8);
    Render render(stage);
    EXPECT_TRUE(render.beginFrame());
    standin::Image image = stage.renderer.render();
    // Three conditions together lead to a tree: the manager lists instances, there are more than
    // 10 cubes, and they are rendered as atmosphere. With 10 cubes it stays unbuilt even if asked
    // for.
    EXPECT_EQ(stage.manager.volumeTree.built, tree && cubes > 10 && mode == test::asAtmosphere);
    return image;
}

TEST(LoadedLibraryInstances, NeitherTheTreeNorTheThreadsChangeAPixel) {
    const test::LibraryLog log;
    standin::RenderLibrary library;
    for (const double mode : {test::asAtmosphere, test::asPrimitive}) {
        // Ten cubes stay below the threshold, so this picture is the reference made without a
        // tree. The three comparisons then add the tree, take it away, and bring it back with
        // eight threads.
        const standin::Image listed = renderCrowd(library, mode, 10, true, 1);
        // A black picture would equal any other black picture, so the middle has to show something
        // first.
        EXPECT_GT(listed.at(6, 4).color.r, 0.01f);
        EXPECT_EQ(renderCrowd(library, mode, 11, true, 1).pixels, listed.pixels);
        EXPECT_EQ(renderCrowd(library, mode, 11, false, 1).pixels, listed.pixels);
        EXPECT_EQ(renderCrowd(library, mode, 11, true, 8).pixels, listed.pixels);
    }
}

TEST(LoadedLibraryLifetime, LoadingRenderingAndUnloadingLeaveNothingBehind) {
    const test::LibraryLog log;
    const std::string cache = test::writeCache(burningCube());
    const std::string moduleName = std::string("zorvane_ruxo.") + os::moduleSuffix;
    // Counted before the library is loaded. The scopes below end the stage first and the library
    // after it, and both rounds must come back to this number.
    const int64_t blocksBefore = standin::memory::liveBlocks();
    // The second round loads the module again after it was unloaded.
    for (int round = 0; round < 2; ++round) {
        {
            standin::RenderLibrary library;
            {
                standin::Stage stage(library, {.threads = 2});
                auto& ball = stage.scene.make<TriObject>();
                standin::makeSphere(ball.mesh, 100);
                const std::vector<INode*> cutter{&stage.scene.addNode(u"Cutter", &ball)};
                for (const double mode : {test::asAtmosphere, test::asPrimitive}) {
                    StagedSimulator& fire = stage.addSimulator(cache);
                    fire.set({{"rendMode", mode}, {"earg", 1.0}, {"darg", 5.0}, {"lightcache", 1.0}});
                    fire.set({{"al_enable", 1.0}, {"lightsmult", 1.0}, {"usegizmo", 1.0}, {"gizmo", cutter}});
                    // Moves each cube by 20 times its mode, so that the two stand apart and their
                    // 16 cells each add up to 32. The sphere that cuts them is large enough to
                    // take nothing away.
                    fire.node.setTransform(0, Transform::translation({20 * static_cast<float>(mode), 0, 0}));
                }
                EXPECT_TRUE(isOpacityOf(renderRay(stage, alongX).alpha, 32, 1));
                // The stage still exists here, so the end of the render alone must have removed
                // the primitives and the lights.
                EXPECT_EQ(stage.renderer.primitiveCount(), 0u);
                EXPECT_TRUE(stage.scene.lights.empty());
            }
            EXPECT_TRUE(library.frames.empty());
        }
        // By now the library object is gone, and the host must no longer find the module by its
        // name.
        EXPECT_EQ(os::findLoadedModule(moduleName.c_str()), nullptr);
        EXPECT_EQ(standin::memory::liveBlocks(), blocksBefore);
        // The cutter's tree listened to the host; a listener left behind would now run unloaded code.
        broadcastNotification(Notification::nodeChanged, nullptr);
    }
}

// Sets up a render with known settings and asks each exported function for a value that can be
// worked out by hand.
TEST(LoadedLibraryExports, AnswerQuestionsAboutTheRender) {
    const test::LibraryLog log;
    standin::RenderLibrary library;
    standin::Stage stage(library, {.threads = 4, .channels = {RuxUtils::ChannelId::velocity}});
    StagedSimulator& smoke = stage.addSimulator(test::writeCache(burningCube()));
    RuxUtils::RenderSettings& settings = stage.renderer.sequence.settings;
    settings.isDistributedServer = true;
    settings.motionBlur = {.on = true, .duration = 0.5f, .cameraInterval = {}};
    settings.sceneOffset = {1, 2, 3};
    // The setting is already on, but the answer stays false until a Render exists.
    EXPECT_FALSE(library.isRuxoDRServer());

    const Render render(stage);
    EXPECT_TRUE(library.isRuxoDRServer());
    Ticks start = 0, end = 0;
    bool velocityChannel = false;
    EXPECT_TRUE(library.acquireMotionBlurSettingsRuxo(1600, &smoke.node, &start, &end, &velocityChannel));
    // Half of a frame of 160 ticks is 80, laid evenly around 1600: from 1560 to 1640. The flag is
    // true because the stage was made with a velocity channel.
    EXPECT_EQ(std::tuple(start, end, velocityChannel), std::tuple(1560, 1640, true));
    Matrix3 placement;
    library.getSimulatorTFormIncludingXFormRuxo(&smoke.node, 0, &placement);
    // The scene offset is taken away from the node's placement, and a missing node gives the
    // identity.
    EXPECT_EQ(placement, Transform::translation({-1, -2, -3}));
    library.getSimulatorTFormIncludingXFormRuxo(nullptr, 0, &placement);
    EXPECT_EQ(placement, Transform::identity());

    const RuxUtils::ChildContext ray = stage.renderer.newContext(alongX, {.time = 0.25f, .thread = 3});
    standin::RayShadeContext context(*ray);
    float time = 0;
    int thread = 0;
    library.getRuxoMotionBlurTime(&context, &time);
    library.getRuxoThreadIndex(&context, &thread);
    EXPECT_EQ(std::tuple(time, thread), std::tuple(0.25f, 3));

    test::writeFile(test::scratchPath("assets/moved.tuv"), "");
    // These folders are shared by the whole process, so they are cleared again before the result
    // is checked.
    standin::assetFolders() = {test::scratchPath("assets")};
    // The folder in this path does not exist among the assets; the file must be found by its name
    // in the folder set above.
    ZorString path = "/elsewhere/moved.tuv";
    library.checkRuxoAssetPath(&path);
    standin::assetFolders().clear();
    EXPECT_TRUE(path.view().starts_with(test::scratchPath("assets"))) << path.ptr();

    const int64_t blocksBefore = standin::memory::liveBlocks();
    library.deleteVolumeShaderRuxoMax2(
        library.createVolumeShaderRuxoMax(&smoke.node, &smoke.object)->getVolumeShader());
    EXPECT_EQ(standin::memory::liveBlocks(), blocksBefore);
    // A cache that cannot be found is answered with 0.
    EXPECT_EQ(library.zorRuxoInitCacheIO(3, test::scratchPath("").c_str(), "absent"), 0);
}

TEST_P(LoadedLibrary, TheProgressHelperAbortsOneRenderOnly) {
    addCache(burningCube());
    {
        Render render(stage);
        // The abort is requested after the Render is made and before its frame begins. It must
        // stop this frame and leave no trace in the next Render.
        library.getRuxoProgressHelper()->setAbort(1);
        EXPECT_FALSE(render.beginFrame());
    }
    EXPECT_TRUE(isOpacityOf(renderRay(stage, alongX).alpha, 16));
}

} // namespace

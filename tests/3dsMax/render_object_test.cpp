#include "3dsMax/ruxo_render_max/light_instance.h"
#include "standin/host/shapes.h"
#include "standin/renderer/host_plugin/material.h"
#include "standin/renderer/material.h"
#include "tests/3dsMax/render_fixture.h"
#include "tests/support/heap_faults.h"

#include <deque>
#include <thread>

namespace {

using RuxUtils::RuxRenderInstance;

class RenderObject : public test::RenderFixture {
protected:
    RenderObject() { writeCache(smokeCube()); }

    /// One frame of a render with one ray.
    standin::Pixel renderRay(RuxRenderInstance& instance, const RuxUtils::Ray& ray, Ticks time = 0) {
        instance.renderBegin(time, &core);
        instance.frameBegin(time, &core);
        instance.compileGeometry(&core);
        // The ray has to be traced between compileGeometry and frameEnd, because the end of the
        // frame must leave the core without primitives, as the next check demands.
        const standin::Pixel pixel = core.trace(ray);
        instance.frameEnd(&core);
        EXPECT_EQ(core.primitiveCount(), 0u);
        instance.renderEnd(&core);
        return pixel;
    }

    // Starts far outside the grid and runs through the middle of its 16 by 16 cross-section, so
    // the ray crosses the grid's whole length along x.
    static constexpr RuxUtils::Ray alongX{{-500, 8, 8}, {1, 0, 0}};
};

TEST_F(RenderObject, IsMadeOnceAndKeptInTheHostObject) {
    RuxUtils::RuxRenderObject* object = createRenderSpecificData(&simulator);
    EXPECT_EQ(simulator.object.renderObject, object);
    EXPECT_EQ(createRenderSpecificData(&simulator), object);
    destroyRenderSpecificData(&simulator);
    EXPECT_EQ(simulator.object.renderObject, nullptr);
    // Without a host object there is nowhere to keep the render object, so null is expected rather
    // than an object nobody owns.
    simulator.hostObject = nullptr;
    EXPECT_EQ(createRenderSpecificData(&simulator), nullptr);
}

TEST_F(RenderObject, GivesAnInstanceOnlyWhereItHasAShaderToGive) {
    simulator.set({{"rendMode", 2.0}});
    EXPECT_EQ(newInstance(), nullptr);
    addShader();
    // Any recognisable address will do here; the instance handed out must carry the same pointer.
    simulator.instanceData = this;
    const RuxRenderInstance* reused = newInstance();
    ASSERT_NE(reused, nullptr);
    EXPECT_EQ(reused->instanceData, this);

    // From here on each request must be refused: mode 5 even with a placement, mode 0 for a plain
    // node although a shader is listed, and any request once the render is aborted. The count of 1
    // afterwards shows that no refusal added a shader.
    simulator.set({{"rendMode", 5.0}});
    EXPECT_EQ(newInstance(Transform::identity()), nullptr);
    simulator.set({{"rendMode", 0.0}});
    EXPECT_EQ(newInstance(), nullptr);
    standin::renderProgress().setAbort(1);
    EXPECT_EQ(newInstance(Transform::identity()), nullptr);
    EXPECT_EQ(simulator.shaders.count(), 1);

    // The abort is lifted first, so that the next null can only come from the missing scene
    // manager.
    standin::renderProgress().setAbort(0);
    scene.sceneObjects.clear();
    EXPECT_EQ(newInstance(Transform::identity()), nullptr);
    EXPECT_EQ(simulator.shaders.count(), 2) << "without a manager the shader is listed all the same";
}

TEST_F(RenderObject, EachFrameOfAPlainNodeIsPreparedAsItBegins) {
    standin::TuvoFrame longer({32, 16, 16});
    longer.addGrid(GridChannels::ChSmoke, [](const Vector&) { return 1.0f; });
    writeCache(longer, 1);
    simulator.set({{"rendMode", 1.0}});
    addShader();
    RuxRenderInstance& instance = *newInstance();
    // The same instance renders both frames, so the second result is right only if frameBegin
    // loads the cache for its time. Sixteen cells give 1 - 0.9^16, about 0.815; time 160 falls on
    // frame 1, whose 32 cells give about 0.966.
    EXPECT_NEAR(renderRay(instance, alongX).alpha.r, smokeOpacity(16), lastStep);
    EXPECT_NEAR(renderRay(instance, alongX, 160).alpha.r, smokeOpacity(32), lastStep);
}

TEST_F(RenderObject, AnIsosurfaceWearsTheNodesMaterialAndObeysTheCutter) {
    // With a black diffuse colour and a fixed emission the result doesn't depend on lights, so it
    // can be compared exactly.
    standin::SurfaceMaterial glowing({.diffuse = Color(0.0f), .emission = Color(1, 2, 3)});
    standin::RendererMaterial material(glowing);
    node.surface = &material;
    node.setTransform(0, Transform::translation({100, 0, 0}));
    auto& box = scene.make<TriObject>();
    // The cutter moves with the node, so in the world the box covers x from 50 to 150 and y up to
    // 8. The ray at y 4 meets the surface inside it; the ray at y 12 passes above the box and must
    // see nothing.
    standin::makeBox(box.mesh, {{-50, -50, -50}, {50, 8, 50}});
    INode& cutter = scene.addNode(u"Cutter", &box, Transform::translation({100, 0, 0}));
    simulator.set({{"rendMode", 3.0},
                   {"sarg", 2.0},
                   {"surflevel", 0.5},
                   {"usegizmo", 1.0},
                   {"gizmo", std::vector{&cutter}}});
    addShader();
    RuxRenderInstance& instance = *newInstance();
    EXPECT_EQ(renderRay(instance, {{0, 4, 8}, {1, 0, 0}}).color, Color(1, 2, 3));
    EXPECT_EQ(renderRay(instance, {{0, 12, 8}, {1, 0, 0}}).color, Color{});
}

TEST_F(RenderObject, AMaterialFindsTheHitsPlaceInTheGrid) {
    struct ShowsCoordinates : RuxUtils::Shadeable {
        void shade(RuxUtils::RuxoContext& context, RuxUtils::RuxoShadeData* data,
                   RuxUtils::RuxoShadeInstance*) override {
            // Returns the texture coordinates as the colour, which lets the test read them from
            // the traced pixel.
            const Vector uvw = static_cast<RuxUtils::ShadeDataBase*>(data)->getUVW(context, 1);
            context.result = {Color(uvw.x, uvw.y, uvw.z), Color(0.0f), Color(1.0f), Color(0.0f)};
        }
    } coordinates;
    standin::RendererMaterial material(coordinates);
    node.surface = &material;
    node.setTransform(0, Transform::translation({0, 100, 0}));
    simulator.set({{"rendMode", 3.0}, {"sarg", 2.0}, {"surflevel", 0.5}, {"usebias", 1.0}, {"bias", 0.125}});
    addShader();
    const Color seen = renderRay(*newInstance(), {{-50, 104, 8}, {1, 0, 0}}).color;
    // The node stands at y 100, so the ray at y 104 is 4 cells into 16, which gives 0.25, and z 8
    // gives 0.5. The first coordinate lies below zero by the bias of 0.125.
    EXPECT_TRUE(test::isNear(seen, Color(-0.125f, 0.25f, 0.5f), 0.04f));
}

TEST_F(RenderObject, AFrameTakesTheMediumThatTheNodesObjectOffers) {
    struct FilledBody : Object, RuxUtils::MediumSource {
        void* GetInterface(uint64_t id) override {
            // The result travels as a void pointer, so it must already point to the MediumSource
            // part; the cast adjusts the address, which a plain this would not.
            return id == MediumSource::interfaceId ? static_cast<MediumSource*>(this) : nullptr;
        }
        RuxUtils::Volumetric* getMedium(RuxUtils::RuxoContext&) override {
            // Only the address counts. The object is no Volumetric, so nothing may call through
            // this pointer.
            return reinterpret_cast<RuxUtils::Volumetric*>(this);
        }
    };
    simulator.set({{"rendMode", 3.0}});
    addShader();
    RuxRenderInstance& instance = *newInstance();
    auto& body = scene.make<FilledBody>();
    // The object is swapped after the instance was made, so the medium can reach the shader only
    // if frameBegin asks the node again.
    node.ReplaceReference(0, &body);
    instance.frameBegin(0, &core);
    EXPECT_EQ(volume().volumeIdentity, &body);
}

TEST_F(RenderObject, InstancesShareTheScenesSettingsAndWarnOnce) {
    simulator.set({{"lightcache", 1.0}, {"optvolpass", 1.0}, {"earg", 1.0}, {"al_enable", 1.0}});
    manager.block.setFloat(SceneSetting::gammaMultiplier, 0, 4.0f);
    manager.block.setInt(SceneSetting::probabilisticShading, 0, 7);
    for (int index = 0; index < 20; ++index) {
        ASSERT_NE(newInstance(Transform::translation({20.0f * static_cast<float>(index), 0, 0})), nullptr);
    }
    // Instance 19 stands at 19 * 20 = 380, which shows that each shader took its own placement.
    EXPECT_EQ(simulator.shaders[19]->getBoundingBox().pmin, Vector(380, 0, 0));
    EXPECT_EQ(manager.treeVolumes.count(), 20);
    EXPECT_EQ(manager.volumeTree.primitiveCount, 20);
    // The scene's value of 7 must not come through as it is: the simulator's parameter reads 1.
    // The gamma multiplier of 4 is kept as its inverse, 0.25, in the manager and in the shader
    // alike.
    EXPECT_EQ(simulator.getInt("prob_rend"), 1);
    EXPECT_EQ(manager.inverseGamma, 0.25f);
    EXPECT_EQ(volume(19).params.inverseGamma, 0.25f);
    for (const char* warning :
         {"'Create Fire Lights'", "'Volume Light Cache'", "'Optimize Big Volumetric Grids'"}) {
        EXPECT_EQ(timesLogged(warning), 1) << warning;
    }

    // With 5 steps for each volume, 50 levels are enough for only 10 instances on a ray, fewer
    // than the 20 listed, so a warning is due. The level it names, 640, is 128 times the 5 steps;
    // further down, 384 is 128 times 3.
    core.sequence.settings.maxTransparencyLevels = 50;
    manager.volumeTree.maxVolumeSteps = 5;
    manager.volumeTree.enabled = true;
    setVolumeInstanceTreeMaxTransp(&simulator);
    EXPECT_EQ(manager.volumeTree.stepBudget, 50);
    EXPECT_EQ(timesLogged("Max transparency levels of Ruxo above 640."), 1);
    // 20 instances per ray, as many as there are, need no more levels; 19 do.
    core.sequence.settings.maxTransparencyLevels = 100;
    setVolumeInstanceTreeMaxTransp(&simulator);
    EXPECT_EQ(timesLogged("Max transparency levels of Ruxo above"), 1);
    core.sequence.settings.maxTransparencyLevels = 57;
    manager.volumeTree.maxVolumeSteps = 3;
    setVolumeInstanceTreeMaxTransp(&simulator);
    EXPECT_EQ(timesLogged("Max transparency levels of Ruxo above 384."), 1);

    // A manager that lists no instances must stay at 20 volumes although one more instance is
    // requested.
    manager.listsInstances = false;
    newInstance(Transform::identity());
    EXPECT_EQ(manager.treeVolumes.count(), 20);
}

TEST_F(RenderObject, SimulatorsThatShareACutterAndALogPrepareAtOnce) {
    constexpr int simulatorCount = 3, threadsEach = 2, instancesEach = 4;
    auto& ball = scene.make<TriObject>();
    standin::makeSphere(ball.mesh, 5.0f);
    INode& cutter = scene.addNode(u"Cutter", &ball);
    library.globals.logger.logPath = test::scratchPath("shared.log").c_str();
    // Set once before the threads start. They call newRenderInstance directly, because the
    // fixture's newInstance sets and resets this shared member and would race.
    core.instanceTransform = Transform::identity();

    std::deque<standin::Simulator> simulators(simulatorCount);
    std::vector<INode*> nodes;
    for (standin::Simulator& each : simulators) {
        each.cachePath = simulator.cachePath;
        each.keepFrame = true;
        each.set({{"usegizmo", 1.0}, {"gizmo", std::vector{&cutter}}});
        nodes.push_back(&scene.addNode(u"Copy", &each.object));
    }
    std::vector<std::jthread> threads;
    for (int thread = 0; thread < simulatorCount * threadsEach; ++thread) {
        const int which = thread % simulatorCount;
        // The init capture runs on the main thread, so the render object exists before its thread
        // starts. Threads 0 and 3 both get simulator 0 and thus work on one render object at the
        // same time.
        threads.emplace_back([&, which, object = createRenderSpecificData(&simulators[which])] {
            for (int index = 0; index < instancesEach; ++index)
                EXPECT_NE(object->newRenderInstance(nodes[which], &core, index), nullptr);
        });
    }
    // Clearing joins the threads, so the count below is read after the last of the 3 * 2 * 4 = 24
    // requests.
    threads.clear();
    EXPECT_EQ(manager.treeVolumes.count(), simulatorCount * threadsEach * instancesEach);
    // The fixture's destructor cleans up only its own simulator, so these must be emptied before
    // the deque goes.
    for (standin::Simulator& each : simulators) deleteShaders(each);
}

TEST_F(RenderObject, ARefusedAllocationLosesNoShaderAndIsReportedAtMostOnce) {
    auto& box = scene.make<TriObject>();
    standin::makeBox(box.mesh, {Vector(0.0f), Vector(8.0f)});
    simulator.set({{"earg", 2.0},
                   {"darg", 2.0},
                   {"lightcache", 1.0},
                   {"usegizmo", 1.0},
                   {"gizmo", std::vector<INode*>{&scene.addNode(u"Cutter", &box)}}});
    // One full round from clean state to clean state. Both abort marks are reset first, since a
    // refusal in an earlier round may have left them set, and reports are counted as a difference
    // because the log keeps growing.
    const auto render = [&] {
        library.globals.abortOnceWord = 0;
        standin::renderProgress().setAbort(0);
        const int reportsBefore = timesLogged("Out of memory during volumetric");
        for (int index = 0; index < 2; ++index) newInstance(Transform::identity());
        EXPECT_LE(timesLogged("Out of memory during volumetric") - reportsBefore, 1);
        // More tree volumes than listed shaders would mean that a shader is in the tree but on no
        // list that deletes it.
        EXPECT_LE(manager.treeVolumes.count(), simulator.shaders.count());

        // The tree and its list are emptied before the shaders they were built from are deleted.
        manager.volumeTree.release();
        manager.treeVolumes.clear();
        deleteShaders(simulator);
        simulator.dropRamps();
        simulator.deleteAllReferences();
        // Rebuilding the loader in place drops what it holds, so a frame still in the library
        // afterwards has leaked.
        std::destroy_at(&simulator.frameLoader);
        std::construct_at(&simulator.frameLoader);
        EXPECT_TRUE(library.frames.empty());
    };
    render();
    // A refusal may empty one of the library's lasting tables, which the next render fills again.
    test::failEachAllocation([&](const test::HeapFault&) {
        // The first round meets the refusal. The second runs without one and puts the same checks
        // to the state the refusal left behind.
        render();
        standin::memory::stopRefusing();
        render();
    });
}

TEST_F(RenderObject, OnlyARenderedAtmosphericVolumeGetsALightInstance) {
    newInstance(Transform::identity());
    IVolumeShader3dsMax& shader = *simulator.shaders[0];
    renderer.lights = {nullptr, nullptr};
    // The caller owns a light instance, hence the unique_ptr here and below.
    const std::unique_ptr<RuxRenderInstance> instance(shader.createLightInstance());
    ASSERT_NE(instance, nullptr);
    const RuxUtils::LightRecord& record = static_cast<LightRuxoInstanceMax&>(*instance).lightRecord;
    EXPECT_EQ(record.lights.size(), 2u);
    // The record must have its own array of lights, not a view of the renderer's.
    EXPECT_NE(record.lights.data(), renderer.lights.data());

    // Under either of the renderer's classes, and no other.
    scene.renderer = &scene.make<standin::WithParams<HostRenderer>>(RuxUtils::secondRendererClassId);
    EXPECT_NE(std::unique_ptr<RuxRenderInstance>(shader.createLightInstance()), nullptr);
    scene.renderer = &scene.make<standin::WithParams<HostRenderer>>(ClassId{1, 1});
    EXPECT_EQ(shader.createLightInstance(), nullptr);
    // The accepted renderer is put back, and further down the node is shown again, so that each
    // refusal has just one cause.
    scene.renderer = &renderer.hostObject;

    node.hidden = true;
    EXPECT_EQ(shader.createLightInstance(), nullptr);
    node.hidden = false;
    volume().flags.clear(ShaderFlag::atmospheric);
    EXPECT_EQ(shader.createLightInstance(), nullptr);
}

TEST_F(RenderObject, AssetPathsAreResolvedOnlyDuringARender) {
    const std::string moved = test::scratchPath("assets/moved.tuv");
    test::writeFile(moved, "");
    standin::assetFolders() = {test::scratchPath("assets")};
    ZorString path = "/elsewhere/moved.tuv";
    // A null core means that no render is running, and the path must then stay as it was, even
    // though a file of that name lies in an asset folder.
    renderer.core = nullptr;
    checkRuxoAssetPath(&path);
    EXPECT_STREQ(path.ptr(), "/elsewhere/moved.tuv");
    renderer.core = &core;
    checkRuxoAssetPath(&path);
    EXPECT_TRUE(path.view().starts_with(test::scratchPath("assets"))) << path.ptr();
    // The folders are kept outside the fixture and would otherwise carry over into later tests.
    standin::assetFolders().clear();
}

} // namespace

/*
 * Tests how the library shades a ray through smoke cubes, with the fixture itself in the role of
 * the atmospheric effect. A test sets parameters, places cubes and calls `shade`, which sends one
 * ray along x and returns what the library wrote. The cubes are 16 units wide, so the expected
 * opacity is that of 16 units of smoke for each cube crossed. `boundsTests` shows whether the
 * library went through the plain list or the tree.
 */
#include "3dsMax/ruxo_render_max/texture_sampler.h"
#include "platform/host/light.h"
#include "platform/simulator/atmospheric_volumes.h"
#include "standin/host/shapes.h"
#include "standin/renderer/host_plugin/ray_shade_context.h"
#include "tests/3dsMax/recording_light.h"
#include "tests/3dsMax/render_fixture.h"
#include "tests/support/heap_faults.h"

namespace {

using RuxUtils::RayFlag;

// Gives no light; only its exclusion list matters to these tests.
struct ExcludingLight : LightDesc {
    bool Illuminate(ShadeContext&, const Point3&, Color&, Point3&, float&, float&) override { return false; }
    const ExclusionList* exclusionList() const override { return &list; }
    ExclusionList list;
};

class Atmosphere : public test::RenderFixture, public AtmosphericVolumes {
protected:
    struct Shaded {
        bool shaded;
        Color opacity, color;
    };
    static constexpr Color behind{0, 0, 8}, untouched{-1.0f};

    Atmosphere() {
        writeCache(smokeCube());
        manager.volumeTree.enabled = true;
    }

    // Counts its calls and also answers true, since the raised counter is never zero. The bounds
    // therefore never cut a ray short here.
    bool hitsBounds(float, const Point3&, const Point3&, float) override { return ++boundsTests; }
    const AtmosphericSettings& getSettings() override { return settings; }
    const ZorArray<ShadowExclusion>& getExclusions() override { return exclusions; }
    const ZorArray<VolumeShader*>& getVolumes() override { return manager.treeVolumes; }
    QNDTree& getVolumeTree() override { return manager.volumeTree; }
    float getColorPower() override { return 1.0f; }

    /// Two cubes on the ray of `shade`, and the others beside it.
    void addCubes(int count) {
        for (int index = 0; index < count; ++index) {
            const auto place = static_cast<float>(index);
            // The first two cubes start at x = 0 and 20 with y = 0, so the ray at y = 8 meets
            // both. The third starts at (40, 40, 0) and is missed, as are those after it.
            newInstance(Transform::translation({20 * place, index < 2 ? 0 : 20 * place, 0}));
        }
        setVolumeInstanceTreeMaxTransp(&simulator);
    }

    /// The context's space is not the world's.
    Shaded shade(RuxUtils::RayFlags flags = RayFlag::camera, LightDesc* light = nullptr,
                 float length = 1000.0f) {
        const RuxUtils::Ray line{{-100, 8, 8}, {1, 0, 0}};
        const RuxUtils::ChildContext ray = core.newContext(line, {.flags = flags});
        // Shifts the context by 500 along y. Points used without conversion between the two spaces
        // would run far beside the cubes, and the opacity would show it.
        standin::RayShadeContext context(*ray, Transform::translation({0, 500, 0}));
        context.atmosSkipLight = light;
        ray->hostLight = fireLight;
        // The direction needs no conversion, because the context's transform only translates.
        const Point3 p0 = context.PointFrom(line.origin, RefFrame::world), p1 = p0 + line.direction * length;
        Shaded result{false, untouched, behind};
        result.shaded = atmosVolumeShadeRuxo(this, &context, &p0, &p1, &result.opacity, &result.color);
        return result;
    }

    AtmosphericSettings settings{.block = &manager.block};
    ZorArray<ShadowExclusion> exclusions;
    /// Where the rays of `shade` lead.
    FireLightDesc* fireLight = nullptr;
    int boundsTests = 0;
};

TEST_F(Atmosphere, FireGlowsInFrontOfWhatItHides) {
    simulator.set({{"earg", 1.0}, {"darg", 0.0}});
    simulator.emissionRamp = [](float) { return Color(2, 1, 0); };
    addCubes(1);
    const Shaded result = shade();
    const float opacity = result.opacity.r;
    EXPECT_NEAR(opacity, smokeOpacity(16), lastStep);
    EXPECT_TRUE(test::isNear(result.color, Color(2, 1, 0) * opacity + behind * (1 - opacity), 1e-3f));
    // The first call may allocate, but repeating the same ray may not.
    EXPECT_EQ(test::countAllocations([&] { shade(); }), 0);

    const Shaded empty = shade(RayFlag::camera, nullptr, 0.0f);
    EXPECT_FALSE(empty.shaded);
    // The opacity still has its starting value of -1, so a ray of no length writes nothing.
    EXPECT_EQ(empty.opacity, untouched);
}

TEST_F(Atmosphere, AShadowRayLeavesTheColourAlone) {
    simulator.set({{"rendshadstep", 50.0}});
    addCubes(1);
    const Shaded result = shade(RayFlag::shadow);
    EXPECT_NEAR(result.opacity.r, smokeOpacity(16), lastStep);
    EXPECT_EQ(result.color, behind);
}

TEST_F(Atmosphere, ProbabilisticShadingDrawsTheSamplesOfItsKindOfRay) {
    addCubes(1);
    manager.block.setInt(SceneSetting::probabilisticShading, 0, 1);
    manager.block.setInt(SceneSetting::probabilisticSamples, 0, 7);
    // The glossy ray below uses this count. A negative one has to act as a single sample, which
    // gives an opacity of exactly 0 or 1.
    manager.block.setInt(SceneSetting::probabilisticSamplesGI, 0, -3);
    // Each sample either stops in the smoke or passes it.
    const float stopped = shade().opacity.r * 7;
    EXPECT_NEAR(stopped, std::round(stopped), 1e-4f);
    // The number of stopped samples may differ from the expected share of seven by at most one.
    EXPECT_NEAR(stopped, smokeOpacity(16) * 7, 1.0f);
    const float single = shade(RayFlag::glossy).opacity.r;
    EXPECT_TRUE(single == 0.0f || single == 1.0f) << single;
}

TEST_F(Atmosphere, SmokeShadowsItsOwnFireLightOnlyWhenAskedTo) {
    test::RecordingLightClass lightClass;
    scene.classes.push_back(&lightClass);
    simulator.set({{"earg", 1.0}, {"al_enable", 1.0}, {"noscatter", 3.0}, {"transfext", 100.0}});
    addCubes(1);
    simulator.shaders[0]->createFireLights(simulator);
    ASSERT_TRUE(exclusions.append({&node, simulator.shaders[0]}));
    EXPECT_LT(shade(RayFlag::shadow).opacity.r, 0.01f) << "outside light is scattered all the way through";

    // From here on the rays lead to the smoke's own fire light. Shadow and caustic rays then skip
    // the smoke until `selfShadow` is on, while camera rays still see it.
    fireLight = &lightClass.light;
    EXPECT_FALSE(shade(RayFlag::shadow).shaded);
    EXPECT_FALSE(shade(RayFlag::caustics).shaded);
    EXPECT_TRUE(shade(RayFlag::camera).shaded);
    lightClass.light.settings.selfShadow = 1;
    EXPECT_GT(shade(RayFlag::shadow).opacity.r, 0.5f);
}

TEST_F(Atmosphere, TheTreeTakesOverFromElevenVolumesOn) {
    addCubes(10);
    const Color listed = shade().opacity;
    EXPECT_NEAR(listed.r, smokeOpacity(32), lastStep);
    EXPECT_EQ(boundsTests, 1);

    // The eleventh cube lies beside the ray, so the opacity must not change, yet the library now
    // asks the tree and `boundsTests` stays at 1.
    newInstance(Transform::translation({0, -50, 0}));
    EXPECT_EQ(shade().opacity, listed);
    // This ray ends at x = -50, short of the first cube, and the tree alone has to find that out.
    EXPECT_FALSE(shade(RayFlag::camera, nullptr, 50.0f).shaded);
    EXPECT_EQ(boundsTests, 1);
}

TEST_F(Atmosphere, ATreeWithoutMemoryAbortsTheRender) {
    addCubes(11);
    // The fault starts after the cubes are placed but before the first `shade`, so it hits the
    // building of the tree.
    const test::HeapFault fault(0, test::HeapFault::allOthers);
    EXPECT_FALSE(shade().shaded);
    EXPECT_EQ(timesLogged("Out of memory during volumetric"), 1);
}

TEST_F(Atmosphere, ALightsExclusionsHoldAlsoUnderTheTree) {
    simulator.set({{"rendshadstep", 50.0}});
    addCubes(12);
    INode* const listed[] = {&scene.addNode(u"Listed", nullptr)};
    // Makes the first cube belong to the listed node, so that a list naming it removes one of the
    // two cubes on the ray.
    simulator.shaders[0]->getRenderData().node = listed[0];
    using enum ExclusionFlag;
    ExcludingLight light;
    // The list stays set after the call, so the later rays in this test still meet the one used
    // last.
    const auto shadowUnder = [&](const ExclusionList& list) {
        light.list = list;
        return shade(RayFlag::shadow, &light).opacity.r;
    };
    EXPECT_NEAR(shadowUnder({affectsShadows, {}}), smokeOpacity(32), lastStep);
    // An including list without nodes lets no volume cast a shadow, while the empty excluding list
    // above leaves both cubes in.
    EXPECT_NEAR(shadowUnder({{affectsShadows, includes}, {}}), 0.0f, 1e-6f);
    EXPECT_NEAR(shadowUnder({affectsShadows, listed}), smokeOpacity(16), lastStep);
    // The light still excludes the first cube, but only from shadows, so the camera ray crosses
    // both: 32 units.
    EXPECT_NEAR(shade(RayFlag::camera, &light).opacity.r, smokeOpacity(32), lastStep);

    // With the tree built, the shadow ray needs memory only to leave the excluded volume out.
    const test::HeapFault fault(0, test::HeapFault::allOthers);
    EXPECT_FALSE(shade(RayFlag::shadow, &light).shaded);
    EXPECT_EQ(timesLogged("Out of memory during volumetric"), 1);
}

TEST_F(Atmosphere, TellsTheTimeAndThreadOnlyOfItsOwnRenderersRays) {
    standin::Renderer threaded({.threads = 3});
    const RuxUtils::ChildContext ray = threaded.newContext({{}, {1, 0, 0}}, {.time = 0.25f, .thread = 2});
    standin::RayShadeContext own(*ray);
    TextureSampler foreign;
    const auto ask = [](ShadeContext& context) {
        // These starting values remain when a function does not recognise the context, as with the
        // foreign sampler below.
        std::pair answer(-1.0f, -1);
        getRuxoMotionBlurTime(&context, &answer.first);
        getRuxoThreadIndex(&context, &answer.second);
        return answer;
    };
    EXPECT_EQ(ask(own), std::pair(0.25f, 2));
    EXPECT_EQ(ask(foreign), std::pair(-1.0f, -1));
}

TEST_F(Atmosphere, ACutterKeepsWhatIsInsideIt) {
    auto& box = scene.make<TriObject>();
    // Cutter and smoke are both moved by 100, so of the smoke from x = 100 to 116 only the part up
    // to 108 is inside: 8 units.
    standin::makeBox(box.mesh, {{-5, -5, -5}, {8, 25, 26}});
    INode& cutter = scene.addNode(u"Cutter", &box, Transform::translation({100, 0, 0}));
    simulator.set({{"usegizmo", 1.0}, {"gizmo", std::vector{&cutter}}});
    newInstance(Transform::translation({100, 0, 0}));
    EXPECT_NEAR(shade().opacity.r, smokeOpacity(8), 0.025f);
}

} // namespace

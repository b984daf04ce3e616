#include "cache/frame/frame_data.h"
#include "render/volume/lighting/light_cache_ruxo.h"
#include "tests/support/heap_faults.h"
#include "tests/support/log_capture.h"
#include "tests/support/near.h"
#include "tests/support/rendered_volume.h"

using namespace RuxUtils;
using standin::Lamp;
using test::isNear;
using test::throughSmoke;

namespace {

// Each unit of smoke lets 0.9 of the light through and the cube is 16 units deep, so it blocks 1 -
// 0.9^16, about 0.815. Expected values below are built from this number.
const float cubeOpacity = 1.0f - std::pow(0.9f, 16.0f);

const standin::RenderSetup withOutputs{
    .channels = {ChannelId::lighting, ChannelId::gi, ChannelId::selfIllumination, ChannelId::shadow,
                 ChannelId::rawGI, ChannelId::diffuse, ChannelId::objectColor},
    .lightSelects = 2};

/// Light that grows along x and y, and counts the points that it is asked about.
struct RampLight final : LightInterface {
    // Returns light that is linear in the hit position, which linear interpolation between cells
    // can reproduce without error. The same colour is passed as shadowed and unshadowed light, so
    // this light casts no shadow. At x = 3, y = 2 and brightness 1 it is (3, 2, 1).
    Color computeLighting(RuxoContext& context, BRDFSampler& brdf, bool) override {
        ++calls;
        Color light = Color(context.hit.point.x, context.hit.point.y, 1.0f) * brightness, unshadowed = light;
        return brdf.eval(context, {0, 0, 1}, light, unshadowed, largeFloat, allLightComponents);
    }
    PluginBase* getPlugin() override { return nullptr; }
    bool emitPhoton(RuxoContext&, float) override { return false; }
    LightSampler* newLightSampler(RuxoContext&) override { return nullptr; }
    void deleteLightSampler(const RuxoContext&, LightSampler*) override {}
    void addRenderChannel(int32_t, int32_t) override {}
    int32_t getRenderChannelsCount() override { return 0; }
    int32_t getRenderChannel(int32_t) override { return -1; }

    float brightness = 1.0f;
    // Goes up once per lighting request, so a test can tell cells that were lit anew from cells
    // that were reused. It is a plain int, so only single-threaded tests may rely on it.
    int calls = 0;
};

// The first lamp has no blue and the second no red. A light select that received the wrong lamp
// therefore shows up in a channel that should be zero.
void addTwoLamps(standin::World& world) {
    world.lamps = {Lamp::directional({0, 1, 2}, {2, 1, 0}), Lamp::point({-5, 3, 8}, {0, 50, 100})};
    world.lamps[0].lightSelect = 0;
    world.lamps[1].lightSelect = 1;
}

// The order of the members matters: the references and the smoke are initialised from the
// renderer, so it has to be declared before them, and it is destroyed after the smoke.
struct VolumeLighting : testing::Test {
    Color seen(const Ray& ray = throughSmoke) { return renderer.trace(ray).color; }

    standin::Renderer renderer;
    RenderSettings& settings = renderer.sequence.settings;
    standin::World& world = renderer.world;
    test::RenderedVolume smoke{renderer};
};

// With shadows off, each layer gets the full light and sends a quarter of it to the camera
// whatever the direction. For green that is 0.5 * 0.25 * 2 * 0.815, about 0.204. The lamps stand
// in front, behind and at the side, so a lobe that favours one direction would fail.
TEST_F(VolumeLighting, SmokeScattersAQuarterOfTheLightFromEverySide) {
    const Color albedo(1.0f, 0.5f, 0.25f);
    smoke.params.simpleColor = albedo;
    settings.shadows = false;
    for (const Vector& towards : {Vector(-1, 0, 0), Vector(1, 0, 0), Vector(0, 1, 1)}) {
        world.lamps = {Lamp::directional(towards, Color(2.0f))};
        EXPECT_TRUE(isNear(seen(), albedo * (0.25f * 2.0f * cubeOpacity), 1e-3f)) << towards;
    }
}

TEST_F(VolumeLighting, SmokeShadowsItselfAndTheFloor) {
    world.lamps = {Lamp::directional({-1, 0, 0}, Color(1.0f))};
    // The lamp is on the camera's side, so light that scatters at depth d crosses d units going in
    // and d coming out. Summing 0.9^(2d) over 16 units gives half of 1 - 0.9^32, about 0.483. The
    // tolerance is relative, 4 percent, because the march sums finite steps.
    const float inAndOut = 0.5f * (1.0f - std::pow(0.9f, 32.0f));
    EXPECT_NEAR(seen().g, 0.25f * inAndOut, 0.25f * inAndOut * 0.04f);

    world.addPlane({20, 0, 0}, {-1, 0, 0}, {.diffuse = Color(1.0f)});
    // This ray starts at x = 18, beyond the smoke, so it sees only the white plane. The lamp's
    // light crossed all 16 units to get there, which leaves 0.9^16, about 0.185.
    EXPECT_NEAR(seen({{18, 8, 8}, {1, 0, 0}}).g, 1.0f - cubeOpacity, 1e-3f);
}

// Where everything around has radiance 1, white smoke must scatter in exactly as much as it hides:
// 0.815 from GI plus 0.185 of background is 1. Energy lost or counted twice breaks the sum.
TEST_F(VolumeLighting, WhiteSmokeVanishesInAWhiteFurnace) {
    world.setBackground(Color(1.0f));
    world.indirect.constant = Color(1.0f);
    settings.globalIllumination = true;
    EXPECT_TRUE(isNear(seen(), Color(1.0f), 1e-4f));
    // Without GI the smoke still blocks but scatters nothing, so just the background's 0.185 is
    // left.
    smoke.nodeFlags.clear(NodeFlag::receivesGi);
    EXPECT_TRUE(isNear(seen(), Color(1.0f - cubeOpacity), 1e-3f));
}

TEST_F(VolumeLighting, SmokeLightsItselfOnlyWhenScatteringIsRayTraced) {
    world.lamps = {Lamp::directional({0, 0, 1}, Color(1.0f))};
    // The constant part is zero, so any gain from GI has to come from rays that are really traced
    // through the lit smoke.
    world.indirect = {.constant = {}, .samples = 2, .bounces = 1};
    smoke.params.rendStep = smoke.params.rendShadStep = 2.0f;
    const float direct = seen().g;
    settings.globalIllumination = true;
    // Exact equality is meant: in the initial scattering mode, turning GI on must not change the
    // result at all. Only after the switch to ray tracing may the smoke's own light add to it, by
    // more than a fifth.
    EXPECT_EQ(seen().g, direct);
    smoke.params.noScatter = Scattering::rayTraced;
    EXPECT_GT(seen().g, 1.2f * direct);
}

TEST_F(VolumeLighting, FireThatHasItsOwnOpacityIsNotLit) {
    settings.shadows = false;
    world.lamps = {Lamp::directional({0, 0, 1}, Color(1.0f))};
    smoke.params.sampler = SamplerKind::nearest;
    // Fire fills the far half of the cube and is black, so whatever brightness is seen must be
    // light scattered by the smoke in front of it.
    smoke.setFire(
        FireOpacityMode::own, [](const Vector& p) { return p.x >= 8 ? 1.0f : 0.0f; }, Color{});
    smoke.setFireExtinction(-0.1f);
    // About 7.25 units of smoke lie before the fire, which gives 0.25 * (1 - 0.9^7.25), about
    // 0.134. Were the fire lit as well, the result would head for the whole cube's 0.204.
    EXPECT_NEAR(seen().g, 0.25f * (1.0f - std::pow(0.9f, 7.25f)), 0.004f);
}

TEST_F(VolumeLighting, TheCacheLightsEachCellOnceAndKeepsLinearLightExact) {
    RampLight ramp;
    world.pluginLights = {{&ramp}};
    smoke.bind(ChannelSlot::opacity, [](const Vector& p) { return p.x < 13 ? 1.0f : 0.0f; });
    // Both y and z fall between grid points, so each sample blends two cells along each of these
    // axes. That is where the two factors of 2 in the expected count come from.
    const Ray ray{{-4, 3.25f, 8.5f}, {1, 0, 0}};
    const Color direct = seen(ray);
    for (const float reduction : {0.0f, 0.999f}) {
        smoke.params.subRed = reduction;
        ASSERT_TRUE(smoke.useLightCache());
        // Each pass expects the full count again, so the cache must start with unlit cells for
        // every reduction value. The counter is cleared after the cache is set up and before the
        // first ray.
        ramp.calls = 0;
        EXPECT_TRUE(isNear(seen(ray), direct, 1e-5f));
        EXPECT_TRUE(isNear(seen(ray), direct, 1e-5f));
        // Opacity ends at x = 13, so the samples draw on cells 0 to 13: 14 * 2 * 2 = 56 lighting
        // calls. Two rays were traced by now, so the second one must have been served from the
        // cache alone.
        EXPECT_EQ(ramp.calls, 14 * 2 * 2);
    }

    // Light too bright to be blended is taken at the sample itself.
    ramp.brightness = 1e21f;
    // The cells still hold light of the old brightness; without the reset the ray would reuse it.
    smoke.lightCache->reset();
    EXPECT_TRUE(isNear(seen(ray) * 1e-21f, direct, 1e-5f));
}

TEST_F(VolumeLighting, CachedCellsKnowTheMediaAroundThem) {
    // The smoke lies in a tinted ball, beside another one that the way out runs through.
    standin::Tint tint(Color(0.95f, 1.0f, 1.0f)), other(Color(1.0f, 0.5f, 1.0f));
    world.addSphere(Vector(8.0f), 20.0f, {.diffuse = {}, .transparency = Color(1.0f), .interior = &tint});
    // Neither the view ray nor the light reaches this ball: its centre is 52 units away in y and
    // its radius is 25. It absorbs green, so a cell that took it for the surrounding medium would
    // come out with too little green.
    world.addSphere(Vector(60.0f), 25.0f, {.diffuse = {}, .transparency = Color(1.0f), .interior = &other});
    world.lamps = {Lamp::directional({0, 0, 1}, Color(1.0f))};
    const Ray fromOutside{{-30, 8, 8}, {1, 0, 0}};
    const Color direct = seen(fromOutside);
    // Proves that the tint matters before the cache is compared. Red loses 5 percent per unit,
    // over 12 units to the smoke and about 18 up to the lamp's side of the ball: 0.95^30 is about
    // 0.21. Blue loses nothing.
    EXPECT_LT(direct.r, 0.25f * direct.b);
    ASSERT_TRUE(smoke.useLightCache());
    const Color cached = seen(fromOutside);
    // Compares ratios, since red is much darker than the others and an absolute tolerance would
    // hide its error.
    for (int channel = 0; channel < 3; ++channel) EXPECT_NEAR(cached[channel] / direct[channel], 1.0f, 0.03f);
}

// The smoke begins 4 units along the ray, the wall is 104 units away. Blue keeps 0.5^4 = 0.0625 up
// to the smoke, but about 5e-32 up to the wall. An atmosphere that let the whole stretch dim its
// light would lose blue entirely, so both ways of rendering are compared per channel.
TEST_F(VolumeLighting, AtmosphericLightIsDimmedOnlyByTheMediumBeforeIt) {
    smoke.setFire(FireOpacityMode::smoke, test::uniform(0.5f), Color(2.0f));
    // Over the whole stretch to the wall, green keeps a little and blue too little to compute with.
    standin::Tint tint(Color(1.0f, 0.95f, 0.5f));
    world.media = {&tint};
    world.addPlane({100, 0, 0}, {1, 0, 0});
    const Color asPrimitive = seen();
    test::VolumeAtmosphere atmosphere(smoke);
    world.atmosphere = &atmosphere;
    const Color asAtmosphere = seen();
    EXPECT_NEAR(asAtmosphere.r, asPrimitive.r, 0.02f * asPrimitive.r);
    EXPECT_NEAR(asAtmosphere.g, asPrimitive.g, 0.02f * asPrimitive.g);
    EXPECT_NEAR(asAtmosphere.b, asPrimitive.b, 0.02f * asPrimitive.b);
}

TEST_F(VolumeLighting, ALiquidsMediumCanBeKeptFromShadowingWhatFloatsInIt) {
    // Out of the renderer, the smoke casts no shadow of its own. It still serves as the shader
    // whose flags the illuminator reads.
    smoke.leaveRenderer();
    standin::Tint liquid(Color(0.5f));
    world.media = {&liquid};
    world.lamps = {Lamp::point({0, 0, 2}, Color(4.0f))};
    const ChildContext context = renderer.newContext(throughSmoke);
    IlluminatorRuxo illuminator(*context, IlluminatorRuxo::Merging::onIlluminate);
    illuminator.setVolumeShader(&smoke);
    // The lamp is 2 units away, so its 4 falls to 4 / 2^2 = 1. The colour of 4 makes up for the
    // quarter that is scattered, and the medium leaves 0.5^2 = 0.25.
    EXPECT_EQ(illuminator.illuminate({}, Color(4.0f), nullptr, nullptr), Color(0.25f));

    smoke.flags.set(ShaderFlag::noLiquidShadows);
    LightSampleList samples;
    // With the flag set, the medium no longer counts, so the full 1 arrives. The sample list is
    // filled by the same call.
    EXPECT_EQ(illuminator.illuminate({}, Color(4.0f), &samples, nullptr), Color(1.0f));
    ASSERT_EQ(samples.count(), 1);
    // The recorded direction points at the lamp but is not of unit length, so whoever reads it
    // must not take it for a normalised vector.
    EXPECT_EQ(samples[0].direction, Vector(0, 0, 3));
}

TEST_F(VolumeLighting, TheWhiteBRDFSendsRaysEvenlyInAllDirections) {
    const ChildContext context = renderer.newContext(throughSmoke);
    context->setHit(smoke.hitRecordAt({1, 2, 3}, {-1, 0, 0}), HitKind::volume);
    MyWhiteBRDF brdf;
    constexpr int rays = 4000;
    Vector mean{}, meanSquare{};
    for (int i = 0; i < rays; ++i) {
        const ChildContext child(brdf.newRayContext(*context, SpawnKind::diffuse));
        // The third argument runs evenly through 0 to 1 in 4000 strata, which keeps the noise low
        // enough for the tolerances below.
        brdf.sampleDirection(*context, *child, (static_cast<float>(i) + 0.5f) / rays);
        ASSERT_TRUE(child->diffuseDepth == 1 && child->ray.origin == Vector(1, 2, 3));
        mean += child->ray.direction / rays;
        meanSquare += mulEach(child->ray.direction, child->ray.direction) / rays;
    }
    // A zero mean rules out a preferred side; a hemisphere would fail here. Since x^2 + y^2 + z^2
    // = 1, an even spread also has to give each axis a mean square of 1/3, which a distribution
    // squeezed towards an axis or a plane would miss.
    EXPECT_TRUE(isNear(mean, Vector{}, 0.03f));
    EXPECT_TRUE(isNear(meanSquare, Vector(1.0f / 3.0f), 0.02f));
}

TEST_F(VolumeLighting, SecondaryRaysReflectAndRefract) {
    smoke.leaveRenderer();
    // The background returns the ray's direction as a colour, so the result shows where each
    // secondary ray went. Components may be negative.
    world.background = [](const Vector& d) { return Color(d.x, d.y, d.z); };
    const Vector direction = normalize(Vector(1, 0, -1));
    const ChildContext context = renderer.newContext({{-1, 0, 1}, direction});
    IlluminatorRuxo illuminator(*context, IlluminatorRuxo::Merging::onIlluminate);
    illuminator.setVolumeShader(&smoke);

    // The ray arrives at 45 degrees, where the squared sine is 0.5. With an index of 1.5 that
    // becomes 0.5 / 2.25 = 0.222, whose angle is 28.1255 degrees.
    const float angle = 28.1255f * pi / 180.0f;
    // The normal is flipped between passes, and with it the sign of the facing term. Both passes
    // expect the same directions, so neither may depend on which way the normal points.
    for (const float side : {1.0f, -1.0f}) {
        SecondaryRays rays;
        rays.transmitting = true;
        rays.normal = {0, 0, side};
        rays.direction = direction;
        rays.facing = dot(rays.normal, direction);
        rays.reflectedDirection = normalize(Vector(1, 0, 1));
        rays.reflectionWeight = rays.reflectance = 0.25f;
        rays.maxBounces = 1;
        rays.sinSqrRefracted = 0.5f / sqr(1.5f);
        rays.cosRefracted = std::sqrt(1.0f - rays.sinSqrRefracted);
        RaySegment segment;
        SecondaryLight light;
        ASSERT_TRUE(illuminator.traceSecondary(rays, segment, light));
        EXPECT_TRUE(isNear(light.reflection, Color(1, 0, 1) * (0.25f * std::sqrt(0.5f)), 1e-5f));
        // What is not reflected is refracted, hence the weight 1 - 0.25 = 0.75.
        EXPECT_TRUE(isNear(light.refraction, Color(std::sin(angle), 0, -std::cos(angle)) * 0.75f, 1e-4f));
        EXPECT_TRUE(light.refracted && !light.useFallback && segment.stepOpacity == Color(1.0f));

        // The last bounce may still refract.
        rays.bounceDepth = 1;
        // Clears the flags that the first call set; otherwise the checks on the next call could
        // pass on old values.
        light = {};
        EXPECT_TRUE(illuminator.traceSecondary(rays, segment, light) && light.refracted && light.useFallback);
    }
}

TEST_F(VolumeLighting, AReflectionMapIsLookedUpInTheLiquidsGrid) {
    // Returns its lookup arguments as a colour, so the test can read back the coordinates that the
    // illuminator passed.
    struct Mapped : VolumeShaderRuxo {
        AColor SampleTexture(TextureMap, const Vector& uvw, const Vector& point) const override {
            return {Color(uvw.z, point.x, 1.0f), 1.0f};
        }
    } foam;
    // The liquid's grid is four times as large as its cells, while the foam that owns the map is
    // never placed. Using the foam's grid by mistake would therefore give different coordinates.
    smoke.place(Transform::scaling(Vector(4.0f)));
    smoke.leaveRenderer();
    world.setBackground(Color(2.0f));
    const ChildContext context = renderer.newContext(throughSmoke);
    IlluminatorRuxo illuminator(*context, IlluminatorRuxo::Merging::onIlluminate);
    illuminator.setVolumeShader(&foam);

    ZorvaneFrameData frame;
    const SecondaryRays rays{.reflectionWeight = 0.25f,
                             .point = {8, 0, 0},
                             .reflectedDirection = {0, 0, 1},
                             .maxBounces = 1,
                             .useReflectionMap = true,
                             .liquid = {&smoke, &frame}};
    RaySegment segment;
    SecondaryLight light;
    ASSERT_TRUE(illuminator.traceSecondary(rays, segment, light));
    // In the liquid's grid, x = 8 becomes 2 and the unit direction becomes 0.25 long. The factor
    // 0.5 is the reflection weight 0.25 times the background's 2.
    EXPECT_TRUE(isNear(light.reflection, Color(0.25f, 2, 1) * 0.5f, 1e-6f));
}

TEST_F(VolumeLighting, ARayThatLeavesTheGlassSeesWhatLiesBeyondIt) {
    smoke.leaveRenderer();
    standin::Tint glass(Color(0.1f));
    // Red glows at x = 0.5 and green at x = 1.5, so the colour of the finished step tells which
    // plane the ray was allowed to see.
    world.addPlane({0.5f, 0, 0}, {1, 0, 0}, {.emission = {1, 0, 0}});
    world.addPlane({1.5f, 0, 0}, {1, 0, 0}, {.emission = {0, 1, 0}});
    const test::CubeCutter vessel;
    const ChildContext context = renderer.newContext({{0, 0, 0}, {1, 0, 0}}, {.flags = RayFlag::refraction});
    context->volume = &smoke;
    IlluminatorRuxo illuminator(*context, IlluminatorRuxo::Merging::onIlluminate);
    RaySegment segment = test::startSegment(smoke, {{0, 0, 0}, {1, 0, 0}, 0.25f, 9.0f});
    EnclosureQuery query;
    query.shader = &smoke;
    query.cut = true;
    query.glassMesh = &vessel;

    EnclosureInfo info;
    EXPECT_TRUE(illuminator.getEnclosingInfo(query, segment, info));
    EXPECT_EQ(info.bounceDepth, 1);
    // From here on the context is inside a medium that keeps a tenth of the light per unit, and
    // the smoke acts as the liquid. The query still has to succeed.
    context->enterVolume(glass, 1);
    smoke.makeIsosurface(test::uniform(1.0f));
    query.liquid.shader = &smoke;
    EXPECT_TRUE(illuminator.getEnclosingInfo(query, segment, info));
    query.liquid = {};
    EXPECT_FALSE(illuminator.getEnclosingInfo(query, segment, info));
    // With no liquid left to find, the call fails but completes the segment itself: it skips the
    // red plane and returns the green one at full strength, undimmed by the glass.
    EXPECT_EQ(segment.stepColour, Color(0, 1, 0));
    EXPECT_TRUE(segment.isFinished());
}

TEST(VolumeChannels, MotionIsMeasuredInPixels) {
    standin::Renderer renderer({.channels = {ChannelId::velocity}});
    test::RenderedVolume smoke(renderer);
    smoke.velocity = [](const Vector&) { return Vector(0, -3, 2); };
    // The camera is 1000 units from the cube's centre. An angle of 0.1 spans about 100 units
    // there, spread over 100 pixels, so one unit of motion is about one pixel.
    renderer.camera = standin::cameraLookingAt({-992, 8, 8}, Vector(8.0f), 0.1f, 100, 100);
    const Ray ray{renderer.camera.placement.offset, {1, 0, 0}};
    // Looking along +x, a move of -3 in y goes right by 3 pixels, and +2 in z goes up, which
    // counts as -2. The cube's opacity scales the result, as for other channels.
    EXPECT_TRUE(
        isNear(renderer.trace(ray).channels[ChannelId::velocity], Color(3, -2, 0) * cubeOpacity, 0.02f));
    renderer.camera.projection = Projection::orthographic;
    EXPECT_EQ(renderer.trace(ray).channels[ChannelId::velocity], Color{});
}

TEST(VolumeChannels, TheyAddUpToThePictureOnEveryRoad) {
    // Odd roads use the cache. Roads 0 and 1 render the smoke as a primitive, 2 and 3 as an
    // atmosphere, and 4 and 5 as an atmosphere with 6 samples.
    for (int road = 0; road < 6; ++road) {
        const bool cached = road % 2, atmospheric = road >= 2;
        SCOPED_TRACE(road);
        standin::Renderer renderer(withOutputs);
        addTwoLamps(renderer.world);
        // The cache's lighting channel includes GI.
        renderer.sequence.settings.globalIllumination = !cached;
        renderer.world.indirect.constant = Color(0.1f);
        test::RenderedVolume smoke(renderer);
        smoke.params.simpleColor = {0.9f, 0.6f, 0.3f};
        smoke.params.noScatter = Scattering::disabled;
        smoke.params.subRed = 0.5f;
        smoke.idColor = {0, 1, 0};
        smoke.setFire(FireOpacityMode::smoke, [](const Vector& p) { return p.x / 16; }, {0.5f, 0.1f, 0.0f});
        std::optional<test::VolumeAtmosphere> atmosphere;
        if (atmospheric) renderer.world.atmosphere = &atmosphere.emplace(smoke);
        if (road >= 4) atmosphere->samples = 6;

        // The first ray to reach the cells wants no channels.
        ASSERT_TRUE(!cached || smoke.useLightCache());
        const ChildContext deep = renderer.newContext(throughSmoke);
        deep->depth = 1;
        // Fills the cells from a ray at depth 1. The camera ray that follows must still get
        // complete channels from cells that were lit without them.
        renderer.sequence.rayServer->trace(*deep);

        standin::Pixel seen = renderer.trace(throughSmoke);
        const Color direct = seen.channels[ChannelId::lighting];
        // Keeps the sums below from passing on a black picture, where zero plus zero would match.
        EXPECT_GT(direct.minComponent(), 0.005f);
        EXPECT_TRUE(isNear(direct + seen.channels[ChannelId::gi] + seen.channels[ChannelId::selfIllumination],
                           seen.color, 1e-5f));
        EXPECT_TRUE(isNear(seen.lightSelects[0] + seen.lightSelects[1], direct, 1e-5f));
        EXPECT_EQ(seen.lightSelects[0].b, 0.0f);
        EXPECT_TRUE(isNear(seen.channels[ChannelId::objectColor], smoke.idColor * seen.alpha, 1e-5f));

        renderer.sequence.settings.shadows = false;
        // Cached cells hold shadowed light, so they have to be lit again once shadows are off. The
        // shadow channel must then equal the light that shadows had taken.
        if (cached) smoke.lightCache->reset();
        EXPECT_TRUE(isNear(direct + seen.channels[ChannelId::shadow],
                           renderer.trace(throughSmoke).channels[ChannelId::lighting], 1e-5f));
    }
}

TEST(VolumeChannels, RawShadowMakesUpTheRawLightingThatShadowsTakeWhateverTheStep) {
    // Light from above crosses the upper 8 cells of smoke to reach any point of the ray; a white sample
    // scatters a quarter of it towards the camera.
    const float blocked = 0.25f * cubeOpacity * (1.0f - std::pow(0.9f, 8.0f));
    for (const bool cached : {false, true}) {
        for (const float step : {0.5f, 0.25f}) {
            SCOPED_TRACE(testing::Message() << (cached ? "cached, step " : "direct, step ") << step);
            standin::Renderer renderer({.channels = {ChannelId::rawLighting, ChannelId::rawShadow}});
            renderer.world.lamps = {Lamp::directional({0, 0, 1}, Color(1.0f))};
            test::RenderedVolume smoke(renderer);
            // The smoke is tinted, yet the expected raw values are grey: raw channels must leave
            // the smoke's own colour out.
            smoke.params.simpleColor = {0.9f, 0.6f, 0.3f};
            smoke.params.rendStep = step;
            ASSERT_TRUE(!cached || smoke.useLightCache());

            const standin::Pixel seen = renderer.trace(throughSmoke);
            const Color rawShadow = seen.channels.at(ChannelId::rawShadow);
            // 0.25 * 0.815 * (1 - 0.43) is about 0.116. Halving the step doubles the number of
            // layers, so a channel that forgot to weigh each layer by its opacity would double as
            // well.
            EXPECT_TRUE(isNear(rawShadow, Color(blocked), 2e-3f));
            renderer.sequence.settings.shadows = false;
            if (cached) smoke.lightCache->reset();
            const Color unshadowed = renderer.trace(throughSmoke).channels.at(ChannelId::rawLighting);
            EXPECT_TRUE(isNear(seen.channels.at(ChannelId::rawLighting) + rawShadow, unshadowed, 1e-5f));
        }
    }
}

TEST(VolumeChannels, RawGIIsTheSameWithAnyCache) {
    standin::Renderer renderer(withOutputs);
    renderer.sequence.settings.globalIllumination = true;
    renderer.world.indirect.constant = Color(0.5f);
    test::RenderedVolume smoke(renderer);
    smoke.params.subRed = 0.9f;
    ASSERT_TRUE(smoke.useLightCache());
    standin::Pixel seen = renderer.trace(throughSmoke);
    // The surroundings give 0.5 and the cube covers 0.815 of the ray, so about 0.407 is expected.
    // No lamp or fire is present, so the GI channel must hold the whole picture.
    EXPECT_TRUE(isNear(seen.channels[ChannelId::rawGI], Color(0.5f * cubeOpacity), 1e-3f));
    EXPECT_TRUE(isNear(seen.channels[ChannelId::gi], seen.color, 1e-5f));
}

TEST(VolumeChannels, EmittedLightGoesWhereTheSettingsRouteIt) {
    standin::Renderer renderer(withOutputs);
    const ChannelId channels[] = {ChannelId::gi};
    const int32_t selects[] = {1};
    renderer.sequence.settings.flags = RenderFlag::routesLighting;
    renderer.sequence.settings.emittedLightRoute = {channels, selects};
    test::RenderedVolume fire(renderer);
    fire.setFire(FireOpacityMode::smoke, test::uniform(0.5f), {1, 2, 3});
    standin::Pixel seen = renderer.trace(throughSmoke);
    EXPECT_TRUE(isNear(seen.channels[ChannelId::gi], seen.color, 1e-5f));
    EXPECT_TRUE(isNear(seen.channels[ChannelId::lightSelect], seen.color, 1e-5f));

    struct Tree final : LightSelectTree {
        // Bounds are checked: a select other than 0 or 1 throws instead of writing past the array.
        void addLight(int32_t select, const Color& light) override { selects.at(select) += light; }
        std::array<Color, 2> selects{};
    } tree;
    const ChildContext withoutChannels = renderer.newContext(throughSmoke);
    withoutChannels->lightSelectTree = &tree;
    renderer.sequence.rayServer->trace(*withoutChannels);
    EXPECT_TRUE(isNear(withoutChannels->lightSelects[1], seen.color, 1e-5f));
    // The tree weighs the 32 layers itself.
    EXPECT_TRUE(isNear(tree.selects[1], Color(0.5f, 1, 1.5f) * (32 * (1 - std::sqrt(0.9f))), 5e-3f));
}

// Builds the whole scene anew on each call, so no cell or random state carries over between
// pictures. Jitter and a single indirect sample make each pixel depend on its random numbers,
// which would expose any that depend on the thread.
standin::Image renderPlume(int threads, bool cached) {
    standin::RenderSetup setup = withOutputs;
    setup.threads = threads;
    standin::Renderer renderer(setup);
    renderer.camera = standin::cameraLookingAt({4, -12, 7}, Vector(4.0f), 0.6f, 12, 16);
    renderer.sequence.settings.globalIllumination = true;
    renderer.world.indirect = {.constant = {}, .samples = 1, .bounces = 1};
    renderer.world.addPlane({0, 0, 0}, {0, 0, 1});
    addTwoLamps(renderer.world);
    test::RenderedVolume smoke(
        renderer, [](const Vector& p) { return std::max(3.0f - length(p - Vector(4.0f)), 0.0f); }, Vec3i(8));
    smoke.flags.set(ShaderFlag::jitter);
    smoke.params.rendStep = smoke.params.rendShadStep = 1.0f;
    // This function returns a value, so a fatal ASSERT, which needs a void function, cannot be
    // used.
    EXPECT_TRUE(!cached || smoke.useLightCache());
    return renderer.render();
}

TEST(VolumeThreads, OneAndEightGiveTheSamePicture) {
    for (const bool cached : {false, true}) {
        const standin::Image alone = renderPlume(1, cached);
        // A pixel in the middle must be lit, or two black pictures would count as equal. The
        // pictures are then compared for exact equality, without a tolerance.
        EXPECT_GT(alone.at(6, 8).lightSelects[0].r, 0.01f);
        EXPECT_TRUE(alone.pixels == renderPlume(8, cached).pixels) << cached;
    }
}

TEST(VolumeMemory, AWarmRayAllocatesNothingAndAColdOneSurvivesAnyFailure) {
    const test::LogCapture log;
    standin::Tint fog(Color(0.99f));
    for (const bool cached : {false, true}) {
        // The body runs again for each point of failure. A run ends early once the failure has
        // struck; only a run that gets past the first trace unharmed goes on to count allocations.
        test::failEachAllocation([&](const test::HeapFault& fault) {
            standin::Renderer renderer(withOutputs);
            addTwoLamps(renderer.world);
            renderer.world.media = {&fog};
            std::optional<test::RenderedVolume> smoke;
            try {
                smoke.emplace(renderer, test::uniform(1.0f), Vec3i(2));
            } catch (const std::bad_alloc&) {
                return;
            }
            if (cached && !smoke->useLightCache()) return;
            // Even a ray that ran out of memory has to return a sane colour. A NaN would fail this
            // comparison too.
            const auto trace = [&] { EXPECT_LT(renderer.trace({{-1, 1, 1}, {1, 0, 0}}).color.sum(), 1.0f); };
            trace();
            if (fault.struck()) return;
            standin::memory::stopRefusing();
            // Warms up whatever is allocated on first use, so that the counted ray after it must
            // need nothing from the heap.
            trace();
            EXPECT_EQ(test::countAllocations(trace), 0);
        });
    }
    EXPECT_TRUE(
        log.contains("ZorGridLightCacheRuxo::allocateGridLightCache: Not enough memory for the Volume "
                     "Light Cache! Requested 8\n"));
}

} // namespace

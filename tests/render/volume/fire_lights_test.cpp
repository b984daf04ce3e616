/*
 * Lights a white floor or a volume of smoke with a fire made of many small sphere lights, and
 * compares the result with values worked out by hand. Each test hands its lights to the fire,
 * which groups them into packs and gives them probabilities, then traces a ray or calls the fire
 * directly on a context. The same lights are evaluated one by one, by random sampling and through
 * a light sampler, and these ways have to agree. Further tests cover photons, threads and refused
 * allocations.
 */
#include "render/volume/fire_lights/fire_lights.h"

#include "tests/support/heap_faults.h"
#include "tests/support/near.h"
#include "tests/support/random.h"
#include "tests/support/rendered_volume.h"

using namespace RuxUtils;
using test::isNear;

namespace {

struct Fire final : FireLightsRuxo {
    PluginBase* getPlugin() override { return nullptr; }
    ObjLightDesc* getHostLight() override { return nullptr; }
    const VolumeShader* getOwner() const override { return source; }

    // Runs the steps in order and stops at the first that fails. Changing the light list calls for
    // new packs and probabilities, so tests go through here.
    bool light(const std::vector<FireLightProps>& samples) {
        return lights.assign(samples) && buildLightPacks() && buildLightProbabilities();
    }

    VolumeShader elsewhere;
    // By default the fire belongs to a shader that is not in the scene, so selfMultiplier plays no
    // part until a test points this at the volume being lit.
    const VolumeShader* source = &elsewhere;
};

/// Grey lights of all sizes in a box above the floor.
std::vector<FireLightProps> embers(int count, float largest = 0.5f) {
    test::Random random;
    std::vector<FireLightProps> lights;
    while (count-- > 0)
        lights.push_back(
            {Color(random.uniform()), random.point(-2, 2) + Vector(0, 0, 25), random.uniform(0, largest)});
    return lights;
}

constexpr Ray atTheFloor{{0, 0, 1}, {0, 0, -1}};

/// A white floor, lit by a fire.
struct FireLights : testing::Test {
    FireLights() {
        renderer.world.addPlane({}, {0, 0, 1}, {.diffuse = Color(1.0f)});
        renderer.world.pluginLights = {{&fire}};
        // With no cutoff, even the faintest light counts. The tests that need one set it
        // themselves.
        fire.cutoff = 0;
        fire.subdivs = 2;
        // Has to cover the thread count of the renderer below, which is also 8.
        EXPECT_TRUE(fire.prepareThreads(8));
    }

    Color seen(const Ray& ray = atTheFloor, uint32_t sample = 0) {
        return renderer.trace(ray, {.sampleIndex = sample}).color;
    }

    // Finds the floor without shading it, so a test can call the fire's own methods at that point.
    ChildContext contextOnTheFloor() {
        ChildContext context = renderer.newContext(atTheFloor);
        HitRecord hit;
        const HitKind kind = renderer.sequence.rayServer->nextHit(*context, hit);
        context->setHit(hit, kind);
        return context;
    }

    standin::Renderer renderer{{.threads = 8}};
    Fire fire;
};

} // namespace

TEST_F(FireLights, LightFallsOffWithDistanceAndAngle) {
    fire.sampled = false;
    fire.multiplier = 3;
    // The first light is 4 away, with a cosine of 3.2 / 4 = 0.8. Its size of 2 gives shares of 1,
    // 2 / 4 and (2 / 4)². The second lies below the floor and must add nothing.
    ASSERT_TRUE(fire.light({{{1, 0.5f, 0}, {0, 2.4f, 3.2f}, 2}, {Color(9.0f), {0, 0, -1}, 2}}));
    for (const auto& [decay, share] : {std::pair{LightDecay::none, 1.0f},
                                       {LightDecay::inverse, 0.5f},
                                       {LightDecay::inverseSquare, 0.25f}}) {
        fire.decay = decay;
        EXPECT_TRUE(isNear(seen(), Color(1, 0.5f, 0) * (3 * share * 0.8f), 1e-5f));
    }
    fire.lights[0].size = fire.lights[1].size = 100;
    EXPECT_NEAR(seen().r, 3 * 0.8f, 1e-5f) << "no brighter inside a light than at its surface";
}

TEST_F(FireLights, EverySingleSampleLightsSmokeAsAllLightsDo) {
    renderer.world.shapes.clear();
    // Shadow rays would make a light's real share differ from the one it was picked by.
    renderer.sequence.settings.shadows = false;
    test::RenderedVolume smoke(renderer);
    std::vector<FireLightProps> lights = embers(250);
    lights.push_back({Color(1.0f), {0.5f, 8, 8}, 0.1f}); // Exactly at the ray's first sample.
    ASSERT_TRUE(fire.light(lights));
    fire.sampled = false;
    const Color exhaustive = seen(test::throughSmoke);
    EXPECT_GT(exhaustive.r, 1e-3f);

    fire.sampled = true;
    // A single sample can match the full sum only if each light is picked in proportion to what it
    // gives, so that dividing by the probability yields the total whichever light is chosen.
    fire.subdivs = 1;
    // The smoke now owns the fire, so selfMultiplier applies and doubles the result.
    fire.source = &smoke;
    fire.selfMultiplier = 2;
    EXPECT_TRUE(isNear(seen(test::throughSmoke), exhaustive * 2, 1e-5f));
    // The trace before this one has already made whatever lists the sampling needs, so a repeat
    // must allocate nothing.
    EXPECT_EQ(test::countAllocations([&] { seen(test::throughSmoke); }), 0);
}

TEST_F(FireLights, AllThreeWaysCastTheSameShadows) {
    // The ball hides the red light from the origin, but not the green one.
    ASSERT_TRUE(fire.light({{{1, 0, 0}, {-6, 0, 8}, 1}, {{0, 1, 0}, {6, 0, 8}, 1}}));
    renderer.world.addSphere({-3, 0, 4}, 1);
    // Both lights are 10 away with a cosine of 0.8 and a size of 1, so an unblocked one gives 0.8
    // / 10².
    const Color expected(0, 0.8f / 100, 0);
    fire.subdivs = 16;
    EXPECT_TRUE(isNear(seen(), expected, 1e-4f));
    fire.sampled = false;
    EXPECT_TRUE(isNear(seen(), expected, 1e-6f));

    const ChildContext context = contextOnTheFloor();
    DiffuseBRDF white;
    LightSampler* sampler = fire.newLightSampler(*context);
    ASSERT_TRUE(sampler);
    // The lights are equally strong, so each takes half of the random range. The values 0.25 and
    // 0.75 pick one light each, and their mean is the exact total.
    const auto meanOfBoth = [&] {
        return (sampler->eval(*context, white, 0.25f) + sampler->eval(*context, white, 0.75f)) / 2;
    };
    EXPECT_TRUE(isNear(meanOfBoth(), expected, 1e-6f));
    renderer.sequence.settings.shadows = false;
    EXPECT_TRUE(isNear(meanOfBoth(), Color(expected.g, expected.g, 0), 1e-6f));
    fire.deleteLightSampler(*context, sampler);
    // A sampler given back is handed out again rather than a new one being made.
    EXPECT_EQ(fire.newLightSampler(*context), sampler);
}

TEST_F(FireLights, ShadowsAreAsSoftAsHalfTheLightsSize) {
    // The edge of a huge ball runs through the light's centre, as the floor's origin sees it.
    ASSERT_TRUE(fire.light({{Color(1.0f), {0, 0, 100}, 4}}));
    fire.decay = LightDecay::none;
    fire.subdivs = 40;
    renderer.world.addSphere({40, 0, 50}, 40);
    EXPECT_NEAR(seen().r, 0.5f, 0.04f);
    // Seen from x = -2.2, the ball's edge at height 50 falls on x = 2.2 at the light's height.
    // That is just beyond half the light's size, 2, so nothing is hidden. A light with a radius of
    // 4 would be partly covered.
    EXPECT_NEAR(seen({{-2.2f, 0, 1}, {0, 0, -1}}).r, 1.0f, 1e-3f);
}

TEST_F(FireLights, PacksHalveTheLightsAndAreCutOffWhole) {
    ASSERT_TRUE(fire.light(embers(250)));
    std::vector<int> sizes;
    for (const FireLightPack& pack : fire.packs) {
        sizes.push_back(pack.last - pack.first + 1);
        for (int i = pack.first; i <= pack.last; ++i)
            EXPECT_TRUE((Box{pack.corners[0], pack.corners[7]}.contains(fire.lights[i].position)));
    }
    // 250 lights split into 125 and 125, and each half into 62 and 63. Both ends of a pack are
    // inclusive.
    EXPECT_EQ(sizes, (std::vector{62, 63, 62, 63}));
    EXPECT_GE(fire.packs[1].corners[0].x, fire.packs[2].corners[7].x);

    // The brightest and largest light could give about 0.5^2 / 23^2.
    for (const bool sampled : {true, false}) {
        fire.sampled = sampled;
        // The bound is about 4.7e-4, so a cutoff of 2e-4 keeps light and 6e-4 removes all of it. A
        // light level of 3 lifts the bound to about 1.4e-3, above the cutoff again.
        fire.cutoff = 2e-4f;
        EXPECT_GT(seen().r, 0);
        fire.cutoff = 6e-4f;
        EXPECT_EQ(seen(), Color{});
        renderer.sequence.settings.lightLevel = 3;
        EXPECT_GT(seen().r, 0);
        // Put back for the second pass of the loop.
        renderer.sequence.settings.lightLevel = 1;
    }
}

// With no lights, or only black ones, there is no total to draw from. The setup must still
// succeed, and a photon request must report failure.
TEST_F(FireLights, NoLightsOrBlackOnesGiveBlack) {
    const ChildContext context = contextOnTheFloor();
    for (const auto& lights :
         {std::vector<FireLightProps>{}, std::vector<FireLightProps>(3, {Color{}, {0, 0, 1}, 1})}) {
        ASSERT_TRUE(fire.light(lights));
        EXPECT_EQ(seen(), Color{});
        EXPECT_FALSE(fire.emitPhoton(*context, 1));
    }
}

TEST_F(FireLights, PhotonsCarryTheFiresPowerThroughTheShutter) {
    ASSERT_TRUE(fire.light({{{1, 0, 0}, {10, 0, 0}, 2}, {{0, 0.5f, 0.25f}, {-10, 0, 0}, 3}}));
    renderer.sequence.settings.photonsHaveTime = true;
    renderer.shutterEfficiency = 0.75f;
    const ChildContext photon = renderer.newContext(atTheFloor);
    constexpr int count = 20000;
    Color power{};
    Vector heading{};
    float early = 0, late = 0;
    for (int i = 0; i < count; ++i) {
        ASSERT_TRUE(fire.emitPhoton(*photon, 5));
        const bool red = photon->photonPower.r > 0;
        // Photons start on the surface of their light, so the distance from its centre equals its
        // size.
        ASSERT_NEAR(length(photon->ray.origin - Vector(red ? 10 : -10, 0, 0)), red ? 2 : 3, 1e-4f);
        power += photon->photonPower / count;
        heading += photon->ray.direction / count;
        early += photon->time < 0.25f ? 1.0f / count : 0;
        late += photon->time > 0.875f ? 1.0f / count : 0;
    }
    // Power grows with the square of the size: 1 * 2² = 4 for red, 0.5 * 3² = 4.5 for green and
    // 0.25 * 3² = 2.25 for blue.
    EXPECT_TRUE(isNear(power, Color(4, 4.5f, 2.25f) * (2 * 5), 1.5f));
    EXPECT_LT(length(heading), 0.02f);
    // An efficiency of 0.75 means that the shutter opens over the first quarter and closes over
    // the last. The opening ramp has an area of 0.125 out of 0.75, which is 1/6. The last eighth
    // has 0.03125 out of 0.75, which is 1/24.
    EXPECT_NEAR(early, 1.0f / 6, 0.01f);
    EXPECT_NEAR(late, 1.0f / 24, 0.005f);
}

TEST_F(FireLights, ThreadsDrawTheSamePicture) {
    ASSERT_TRUE(fire.light(embers(120)));
    standin::Renderer single({.threads = 1});
    single.world.addPlane({}, {0, 0, 1}, {.diffuse = Color(1.0f)});
    single.world.pluginLights = {{&fire}};
    single.camera = renderer.camera = standin::cameraLookingAt({0, -10, 10}, {}, 1, 16, 16);
    // The pixels must be equal to the bit, so no random choice may depend on which thread draws a
    // pixel.
    EXPECT_EQ(renderer.render().pixels, single.render().pixels);
}

TEST_F(FireLights, ASamplerGivenBackIsRefusedWhenItsListCannotGrow) {
    ASSERT_TRUE(fire.light(embers(2)));
    const ChildContext context = contextOnTheFloor();
    fire.deleteLightSampler(*context, fire.newLightSampler(*context));
    // The sampler given back was made for 2 lights. With 200 its list has to grow, which the
    // refused allocations prevent.
    ASSERT_TRUE(fire.light(embers(200)));
    const test::HeapFault fault(0, test::HeapFault::allOthers);
    EXPECT_FALSE(fire.newLightSampler(*context));
}

TEST_F(FireLights, WithoutMemoryForTheListEveryLightIsEvaluated) {
    ASSERT_TRUE(fire.light(embers(20)));
    // The reference is taken without sampling, so that no list is left ready before memory runs
    // out.
    fire.sampled = false;
    const Color exhaustive = seen();
    fire.sampled = true;
    const ChildContext context = contextOnTheFloor();
    const test::HeapFault fault(0, test::HeapFault::allOthers);
    DiffuseBRDF white;
    EXPECT_EQ(fire.computeLighting(*context, white, false), exhaustive);
    EXPECT_FALSE(fire.newLightSampler(*context));
}

/*
 * Marches single rays through a small block of smoke and fire and compares colour, transparency
 * and number of steps with values worked out by hand. Most tests change the fixture's volume or
 * lamp and then composite a whole ray with look(), while firstStep() and direct calls of marchRay
 * and integrateSegment examine one step at a time. GoogleTest builds a new fixture for each test,
 * so changes never leak into the next test, but within a test they stay in force for every later
 * look.
 */
#include "tests/support/heap_faults.h"
#include "tests/support/near.h"
#include "tests/support/volumes.h"

using test::alongX;
using test::isNear;
using test::march;

namespace {

// Without a flag a segment counts as a shadow ray; SegmentFlag::shading is what makes it a viewing
// ray.
constexpr Flags<SegmentFlag> shadowRay;
constexpr float tolerance = 2e-3f;

/// Ten cells of smoke that let 2^-2.5 of the light through.
class March : public testing::Test {
protected:
    // Density 0.25 over ten cells gives 2^-(0.25 * 10), about 0.177. Smoke opacity works in powers
    // of two, whereas the opacity of fire in its own mode uses powers of e.
    static inline const float passed = std::exp2(-2.5f);

    test::Composite look(Flags<SegmentFlag> kind = SegmentFlag::shading) {
        return march(volume, alongX(volume), lamp, kind);
    }

    // Averages the looks for tests with random steps or stops. The mean number of steps goes to
    // meanLayers, because it is a fraction and the returned composite keeps its default count.
    test::Composite meanOfManyLooks() {
        constexpr int rays = 4000;
        // Transparency has to start at zero here, since the looks are added up rather than
        // multiplied.
        test::Composite sum{.transparency = {}};
        for (int i = 0; i < rays; ++i) {
            const test::Composite seen = look();
            sum = {sum.color + seen.color, sum.transparency + seen.transparency, sum.layers + seen.layers};
        }
        meanLayers = static_cast<float>(sum.layers) / rays;
        return {sum.color / rays, sum.transparency / rays};
    }

    RaySegment firstStep() {
        RaySegment segment = test::startSegment(volume, alongX(volume));
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and does
        // not compile in a function that returns one.
        EXPECT_TRUE(volume.marchRay(segment, lamp, 0.0f, true, nullptr));
        return segment;
    }

    test::Volume volume{{10, 6, 6}, test::uniform(0.25f)};
    test::Lamp lamp{Color(1, 2, 3)};
    float meanLayers = 0.0f;
};

TEST_F(March, ReachesTheClosedFormInEveryFireModeAndSampler) {
    const Color fire(2, 1, 0.5f);
    // Sums the light of additive fire over half-cell steps. Each step adds 0.5 of the fire's
    // colour, dimmed by the smoke before it, and lets 2^-0.125 = 0.917 through. The geometric
    // series gives 0.5 / 0.083 * (1 - passed), about 6.02 * 0.823 = 4.96 times the colour.
    const float lightPerCell = 0.5f / (1.0f - std::exp2(-0.125f));
    const struct {
        FireOpacityMode mode;
        float transparency;
        Color color;
    } cases[] = {
        {FireOpacityMode::smoke, passed, fire * (1.0f - passed)},
        {FireOpacityMode::additive, passed, fire * (lightPerCell * (1.0f - passed))},
        {FireOpacityMode::own, std::exp(-1.0f), fire * (1.0f - std::exp(-1.0f))},
    };
    // With fire of 0.5 over ten cells the exponent is -0.2 * 0.5 * 10 = -1, hence the exp(-1) of
    // the own mode.
    volume.setFireExtinction(-0.2f);
    for (const auto& [mode, transparency, color] : cases) {
        for (const SamplerKind sampler :
             {SamplerKind::nearest, SamplerKind::trilinear, SamplerKind::bSpline}) {
            // The fire value of 0.5 halves the doubled colour, so each sample glows with exactly
            // the colour named fire.
            volume.setFire(mode, test::uniform(0.5f), fire * 2.0f);
            volume.params.sampler = sampler;
            const test::Composite seen = look();
            EXPECT_EQ(seen.layers, 20);
            EXPECT_TRUE(isNear(seen.transparency, Color(transparency), tolerance));
            EXPECT_TRUE(isNear(seen.color, color, tolerance * color.r));
            EXPECT_NEAR(look(shadowRay).transparency.g, passed, tolerance) << "fire casts no shadow";
        }
    }
}

TEST_F(March, StepsWholeCellsAlongTheDominantAxis) {
    // Ten cells hold 12.5 steps of 0.8. Without jitter the last half step is dropped, so only 12 *
    // 0.8 = 9.6 cells absorb light and the exponent is -2.4.
    volume.params.rendStep = 0.8f;
    EXPECT_EQ(look().layers, 12);
    EXPECT_NEAR(look().transparency.r, std::exp2(-2.4f), tolerance);

    // The step is measured on the longest axis: 0.8 / 4 = 0.2 in t, which fits five times into
    // 1.1. Absorption uses the true length instead, 0.2 * 5 = 1 cell per step, so five steps give
    // an exponent of -1.25.
    const test::Composite slanted = march(volume, {{}, {4, 3, 0}, 0.0f, 1.1f}, lamp);
    EXPECT_EQ(slanted.layers, 5);
    EXPECT_NEAR(slanted.transparency.r, std::exp2(-0.25f * 5.0f), tolerance);

    // Two steps of four cells fit, each with opacity 1 - 2^-1 = 0.5. The shadow scale halves that
    // opacity to 0.25, leaving 0.75 per step; scaling the density instead would leave 0.707.
    volume.params.rendShadStep = 4.0f;
    volume.params.shadowOpacityScale = 0.5f;
    EXPECT_NEAR(look(shadowRay).transparency.r, sqr(0.75f), tolerance);
}

TEST_F(March, StepsAsWhatTheRayHasBecomeSinceItsFirstStep) {
    volume.params.rendShadStep = 1.5f;
    test::Volume coarser({10, 6, 6}, test::uniform(0.25f));
    coarser.params.rendStep = 1.0f;
    const struct {
        const char* change;
        // The lambdas spell out the reference they return, since a deduced return type would be a
        // copy of the volume.
        std::function<VolumeShader&(RaySegment&)> apply;
        float step;
    } cases[] = {
        {"now a shadow ray",
         [&](RaySegment& segment) -> VolumeShader& {
             segment.flags = shadowRay;
             return volume;
         },
         1.5f},
        {"bent to half the speed",
         [&](RaySegment& segment) -> VolumeShader& {
             // Half a cell at half the speed takes 1.0 in t, so the step must be derived again
             // from the current direction.
             segment.ray.direction = {0.5f, 0.0f, 0.0f};
             return volume;
         },
         1.0f},
        {"in another volume", [&](RaySegment&) -> VolumeShader& { return coarser; }, 1.0f},
    };
    for (const auto& [change, apply, step] : cases) {
        RaySegment segment = firstStep();
        const float before = segment.t();
        ASSERT_TRUE(apply(segment).marchRay(segment, lamp, 0.0f, false, nullptr)) << change;
        EXPECT_EQ(segment.t() - before, step) << change;
    }
}

TEST_F(March, JitterTakesTheLastPartialStepInProportionAndKeepsItInside) {
    volume.flags.set(ShaderFlag::jitter);
    volume.params.rendStep = 0.8f;
    // Only meanLayers is of interest here. Half a step remains after twelve, so it should be taken
    // in half of the looks; over 4000 rays the mean of 12.5 has a standard error of about 0.008.
    meanOfManyLooks();
    EXPECT_NEAR(meanLayers, 12.5f, 0.03f);

    RaySegment segment = test::startSegment(volume, {{0, 3, 3}, {1, 0, 0}, 0.0f, 0.7f});
    // Half of the 0.8 step puts the sample at 0.4. The full step would pass the end at 0.7, so t
    // stops just short of it and the next call finds nothing left.
    lamp.rayRandom = 0.5f;
    ASSERT_TRUE(volume.marchRay(segment, lamp, 0.0f, false, nullptr));
    EXPECT_FLOAT_EQ(segment.samplePoint.x, 0.4f);
    EXPECT_FLOAT_EQ(segment.t(), 0.684f);
    EXPECT_FALSE(volume.marchRay(segment, lamp, 0.0f, false, nullptr));
}

TEST_F(March, SkipsFaintStepsUnlessTheyGlowOrBendTheRay) {
    // A half-cell step has an opacity of only 0.083, below this limit of 0.2.
    volume.params.skipTransp = 0.2f;
    EXPECT_EQ(look().layers, 0);

    volume.flags.set(ShaderFlag::heatHaze);
    EXPECT_EQ(look().layers, 20);
    // Steps kept for the haze are handed back with no opacity, so the faint smoke still does not
    // darken the ray.
    EXPECT_EQ(look().transparency, Color(1.0f));
    volume.flags.clear(ShaderFlag::heatHaze);

    // With the nearest sampler, positions from 7.5 on round to cell 8 or beyond. The half-cell
    // samples at 7.5, 8, 8.5, 9, 9.5 and 10 are hot, which makes six layers.
    const auto hotEnd = [](const Vector& p) { return p.x > 7.5f ? 0.5f : 0.0f; };
    volume.params.sampler = SamplerKind::nearest;
    volume.setFireExtinction(-1.0f);
    for (const FireOpacityMode mode : {FireOpacityMode::own, FireOpacityMode::additive}) {
        volume.setFire(mode, hotEnd, Color(1.0f));
        EXPECT_EQ(look().layers, 6);
        EXPECT_EQ(look(shadowRay).layers, 0);
    }
    EXPECT_EQ(look().transparency, Color(1.0f));
}

TEST_F(March, HandsBackEveryStepOfFireThatHasNoOpacityOfItsOwn) {
    // Smoke in the far half only; the near half has no opacity at all.
    volume.bind(ChannelSlot::opacity, [](const Vector& p) { return p.x > 5.0f ? 0.25f : 0.0f; });
    volume.setFire(FireOpacityMode::own, test::uniform(0.5f), Color(1.0f));
    // Without the atmospheric or light cache flag, smoke is lit during the march only for certain
    // ray states, this one among them; otherwise the lamp would not be called at all.
    lamp.rayState = RayState::globalIllumination;
    const struct {
        Flags<SegmentFlag> kind;
        int lightCalls;
    } cases[] = {{SegmentFlag::shading, 20}, {{SegmentFlag::shading, SegmentFlag::marchOnly}, 0}};
    for (const auto& [kind, lightCalls] : cases) {
        lamp.calls = 0;
        // Ten cells in steps of half a cell.
        EXPECT_EQ(look(kind).layers, 20);
        EXPECT_EQ(lamp.calls, lightCalls);
    }
}

TEST_F(March, SkipsTheCellsOfTheTransparencyMap) {
    TransparencyMap& map = volume.transparencyMap;
    map.cellCount = volume.resolution.cellCount();
    // One bit per cell, 32 to a word. The extra word takes the remainder: 360 cells need 11.25
    // words, so 12 are allocated.
    ASSERT_TRUE(map.bits.setExactSize(map.cellCount / 32 + 1, 0u));
    const int64_t cell = volume.resolution.indexOf({0, 3, 3});
    map.bits[cell / 32] = 1u << cell % 32;

    // The ray starts half a cell before x and has room for a single half-cell step, whose sample
    // lies exactly at x. No layer therefore means that the map skipped that sample.
    const auto skips = [&](float x) {
        return march(volume, {{x - 0.5f, 3, 3}, {1, 0, 0}, 0.0f, 0.6f}, lamp).layers == 0;
    };
    // The default sampler truncates towards zero, so cell 0 covers everything between -1 and 1.
    // The B-spline rounds to the nearest cell, which narrows the range to -0.5 to 0.5.
    EXPECT_TRUE(skips(-0.7f) && skips(0.9f) && !skips(1.1f) && !skips(-1.1f));
    volume.params.sampler = SamplerKind::bSpline;
    EXPECT_TRUE(skips(-0.4f) && skips(0.4f) && !skips(0.6f) && !skips(-0.7f));
}

TEST_F(March, FadesSmokeAndFireTowardsTheFaces) {
    volume.place(Transform::scaling(Vector(2.0f)));
    // The fade width is in world units; at scale 2 it spans two cells.
    volume.params.borderFade = 4.0f;
    // Each end loses one cell of its first two, and the stretch past the last cell is empty.
    EXPECT_NEAR(look().transparency.r, std::exp2(-0.25f * 7.0f), tolerance);

    // Fire adds 0.5 * 2 = 1 per cell, and with the smoke made clear nothing dims it, so the colour
    // equals the seven cells that remain after fading. The scale of the volume does not enter.
    volume.setFire(FireOpacityMode::additive, test::uniform(0.5f), Color(2.0f));
    volume.params.smokeExtinction = 0.0f;
    EXPECT_NEAR(look().color.r, 7.0f, tolerance);
}

TEST_F(March, SamplesCoarselyForRaysThatAllowIt) {
    volume.bind(ChannelSlot::opacity, [](const Vector& p) { return 0.1f * sqr(p.x - 3.0f); });
    volume.params.sampler = SamplerKind::bSpline;
    // The first sample falls at x = 3.25, where the samplers disagree. The B-spline gives 0.1 *
    // (0.25^2 + 0.25) = 0.03125, and linear interpolation between 0 at cell 3 and 0.1 at cell 4
    // gives 0.025.
    volume.params.rendStep = 3.25f;
    const std::pair<Flags<RayState>, float> cases[] = {
        {{}, 0.03125f}, {RayState::coarse, 0.03125f}, {RayState::shadow, 0.025f}};
    for (const auto& [state, density] : cases) {
        lamp.rayState = state;
        EXPECT_NEAR(firstStep().stepOpacity.r, 1.0f - std::exp2(-3.25f * density), 2e-4f);
    }
    for (const Flags<RayState> state :
         {Flags(RayState::reducedShading), {RayState::coarse, RayState::shadow}}) {
        lamp.rayState = state;
        // These rays take double steps, 2 * 3.25. The coarse state alone does not, as the
        // opacities above show.
        EXPECT_EQ(firstStep().t(), 6.5f);
    }
}

TEST_F(March, StochasticStopsAverageToTheCompositedRay) {
    volume.flags.set(ShaderFlag::atmospheric);
    volume.setFireExtinction(-0.2f);
    for (const FireOpacityMode mode :
         {FireOpacityMode::smoke, FireOpacityMode::additive, FireOpacityMode::own}) {
        volume.setFire(mode, test::uniform(0.5f), Color(0.4f));
        const test::Composite exact = look();
        volume.flags.set(ShaderFlag::stochasticPrimary);
        const test::Composite mean = meanOfManyLooks();
        volume.flags.clear(ShaderFlag::stochasticPrimary);
        EXPECT_NEAR(mean.transparency.r, exact.transparency.r, 0.02f);
        // The lamp is strongest in blue, so the tolerance is relative to the largest component.
        EXPECT_TRUE(isNear(mean.color, exact.color, 0.04f * exact.color.b));
    }

    volume.flags.set(ShaderFlag::stochasticBounces);
    // Stochastic stops on bounces leave primary rays composited as before. For a coarse ray the
    // step is a stop, and a stop is fully opaque.
    EXPECT_LT(firstStep().stepOpacity.r, 1.0f);
    lamp.rayState = RayState::coarse;
    lamp.seed = 7;
    EXPECT_EQ(firstStep().stepOpacity, Color(1.0f));
}

TEST_F(March, LightsStepsOnlyWhereTheBindingWillNot) {
    using enum RayState;
    const struct {
        Flags<ShaderFlag> flags;
        Flags<RayState> state;
        bool lit;
    } cases[] = {
        {{}, {}, false},
        {ShaderFlag::atmospheric, {}, true},
        {ShaderFlag::lightCache, {}, true},
        {{}, globalIllumination, true},
        {{}, reducedShading, true},
        {ShaderFlag::atmospheric, caustics, false},
    };
    volume.params.difMul = 0.5f;
    for (const auto& [flags, state, lit] : cases) {
        // The assignment replaces the whole set, so gridSetUp has to be put back along with the
        // flags of the case.
        volume.flags = flags | ShaderFlag::diffuse | ShaderFlag::gridSetUp;
        lamp.rayState = state;
        EXPECT_TRUE(isNear(look().color, Color(1, 2, 3) * (lit ? 0.5f * (1.0f - passed) : 0.0f), tolerance));
    }
    // The flags and caustics state of the last case are still in force; now the node's flag lets
    // the step be lit. The result is 0.82 rather than 0.41, so difMul does not apply with this
    // scattering mode.
    volume.nodeFlags.set(NodeFlag::receivesCaustics);
    volume.params.noScatter = Scattering::rayTraced;
    EXPECT_NEAR(look().color.r, 1.0f - passed, tolerance);
}

TEST_F(March, HidesFireThatHasLightsOfItsOwnFromReducedRays) {
    // A black lamp leaves fire as the only source of colour. It replaces the whole lamp, so the
    // ray state must be set afterwards.
    lamp = test::Lamp(Color{});
    lamp.rayState = RayState::reducedShading;
    for (const FireOpacityMode mode : {FireOpacityMode::smoke, FireOpacityMode::additive}) {
        volume.setFire(mode, test::uniform(0.5f), Color(1.0f));
        for (const bool hasLights : {false, true}) {
            volume.flags.set(ShaderFlag::additionalLights, hasLights);
            EXPECT_EQ(look().color == Color{}, hasLights);
        }
    }
}

/// Looks along x with pixels of 0.1 by 0.2 at distance 1. Its light has an indirect share of one quarter.
struct Camera : test::Lamp {
    void getCameraFrames(Vector&, Vector&, Vector& dDdx, Vector& dDdy) override {
        dDdx = {0, 0.1f, 0};
        dDdy = {0, 0, 0.2f};
    }
    Color illuminate(const Vector&, const Color& filter, LightSampleList*,
                     RuxUtils::LightingResult*) override {
        // Writes the indirect share into the channels itself, as marchRay is expected to scale it
        // and subtract it from the total.
        channelValue[OutputChannel::rawGlobalIllumination] = Color(1.0f);
        channelValue[OutputChannel::globalIllumination] = filter;
        return filter * 4.0f;
    }
};

TEST_F(March, FillsTheOutputChannels) {
    using enum OutputChannel;
    volume.bind(ChannelSlot::opacity, [](const Vector& p) { return p.y / 3.0f; });
    volume.setFire(FireOpacityMode::smoke, test::uniform(0.5f), Color(6.0f));
    // Turns grid x into world y and grid y into world -x, so that normal and velocity reveal
    // whether they were converted to world space.
    volume.place(Transform::rotation({0, 0, 1}, pi / 2));
    volume.velocity = [](const Vector&) { return Vector(2, 0, 1); };
    volume.idColor = {1, 0, 0};
    volume.params.simpleColor = {0.5f, 0.5f, 0.0f};
    // At y = 3 the density is 1, so one step of a cell has opacity 0.5, which weights the channels
    // below.
    volume.params.rendStep = 1.0f;
    volume.flags.set(ShaderFlag::atmospheric);
    Camera camera;
    camera.channelRequests = ~0u;
    const auto expectChannels = [&](std::initializer_list<std::pair<OutputChannel, Color>> expected) {
        RaySegment segment = test::startSegment(volume, alongX(volume));
        ASSERT_TRUE(volume.marchRay(segment, camera, 0.0f, true, nullptr));
        for (const auto& [channel, value] : expected)
            EXPECT_TRUE(isNear(camera.channelValue[channel], value, tolerance)) << static_cast<int>(channel);
    };

    // Velocity becomes (0, 2, 1) in the world, or 20 and 5 pixels, and is halved with y flipped.
    // The normal points towards thinner smoke. Total lighting is 4 * 0.25 = 1, less the indirect
    // 0.25 for lighting. Raw values divide by the smoke colour, with 0 for its black blue channel,
    // so subtracting the raw indirect 0.5 leaves -0.5 there.
    expectChannels({{emission, Color(1.5f)},
                    {diffuse, {0.25f, 0.25f, 0}},
                    {objectColor, {0.5f, 0, 0}},
                    {normal, {0.5f, 0, 0}},
                    {velocity, {10, -2.5f, 0}},
                    {totalLighting, {1, 1, 0}},
                    {lighting, {0.75f, 0.75f, 0}},
                    {rawTotalLighting, {2, 2, 0}},
                    {rawLighting, {1.5f, 1.5f, -0.5f}},
                    {rawGlobalIllumination, Color(0.5f)}});

    volume.flags.set(ShaderFlag::lightCache);
    ASSERT_TRUE(volume.lightCache->allocateGridLightCache(volume, volume.resolution));
    // With the light cache the indirect share is no longer subtracted, and raw lighting stays 2
    // even in blue, where the smoke colour is zero.
    expectChannels({{lighting, {1, 1, 0}},
                    {rawLighting, Color(2.0f)},
                    {globalIllumination, {0.25f, 0.25f, 0}},
                    {rawGlobalIllumination, Color(0.5f)}});

    // A camera without frames, and smoke without a gradient.
    volume.bind(ChannelSlot::opacity, test::uniform(1.0f));
    lamp.channelRequests = ~0u;
    firstStep();
    EXPECT_EQ(lamp.channelValue[velocity], Color{});
    // A zero gradient has no direction, so the normal must come out as zero and not as NaN.
    EXPECT_EQ(lamp.channelValue[normal], Color{});
}

TEST_F(March, IntegrateSegmentStopsWhereTheTransparencyMeetsTheRaysRandomNumber) {
    volume.bind(ChannelSlot::opacity, [](const Vector& p) { return p.x > 3.5f ? 1.0f : 0.0f; });
    volume.setFire(FireOpacityMode::smoke, test::uniform(0.5f), Color(20.0f));
    volume.params.sampler = SamplerKind::nearest;
    volume.params.rendStep = 1.0f;
    RaySegment segment = test::startSegment(volume, alongX(volume));
    for (const bool cached : {false, true}) {
        volume.flags.set(ShaderFlag::lightCache, cached);
        lamp.rayRandom = 0.2f;
        segment.t() = 0.0f;
        ASSERT_TRUE(volume.integrateSegment(segment, lamp, 0.0f, !cached));
        // Samples at 1, 2 and 3 are empty; those at 4, 5 and 6 leave 0.5, 0.25 and 0.125. The last
        // is the first below 0.2.
        EXPECT_EQ(segment.t(), 6.0f);
        EXPECT_EQ(segment.threshold, 3.0f) << "the next sample resumes at the end of the empty stretch";
        EXPECT_EQ(segment.stepOpacity, Color(1.0f));
        // Fire gives 0.5 * 20 = 10 and the lamp adds 1, 2 and 3, undimmed because the stop counts
        // as opaque.
        EXPECT_TRUE(isNear(segment.stepColour, Color(11, 12, 13), 1e-4f));
    }
    // Even all seven dense samples leave 2^-7 = 0.0078, above this number, so the ray leaves the
    // volume without a stop.
    lamp.rayRandom = 0.001f;
    EXPECT_FALSE(volume.integrateSegment(segment, lamp, 0.0f, false));
    EXPECT_EQ(segment.stepOpacity, Color{});
}

TEST_F(March, EndsAtOnceWithoutAUsableStepOrDirection) {
    const auto expectEnds = [&](const GridRay& ray) {
        RaySegment marched = test::startSegment(volume, ray);
        // Copied before marchRay changes the segment, so both methods start from the same state.
        RaySegment integrated = marched;
        EXPECT_FALSE(volume.marchRay(marched, lamp, 0.0f, true, nullptr));
        EXPECT_FALSE(volume.integrateSegment(integrated, lamp, 0.0f, true));
        EXPECT_TRUE(marched.isFinished() && integrated.isFinished());
    };
    expectEnds({Vector(1.0f), {}, 0.0f, 5.0f});
    expectEnds({Vector(1.0f), Vector(NAN), 0.0f, 5.0f});
    expectEnds({Vector(1.0f), Vector(1.0f), 0.0f, INFINITY});
    for (const float step : {0.0f, -1.0f, NAN, INFINITY}) {
        volume.params.rendStep = step;
        expectEnds(alongX(volume));
    }
}

TEST_F(March, AdvancesWhenTheStepIsLostInTheDistance) {
    // Near 2^20 neighbouring floats are 0.125 apart, so adding 0.01 to t gives t again. The march
    // has to move on by a representable amount and still absorb the right total.
    volume.params.rendStep = 0.01f;
    const GridRay distant({-0x1p20f, 3, 3}, {1, 0, 0}, 0x1p20f, 0x1p20f + 10.0f);
    EXPECT_NEAR(march(volume, distant, lamp).transparency.r, passed, tolerance);
    RaySegment segment = test::startSegment(volume, distant);
    EXPECT_FALSE(volume.integrateSegment(segment, lamp, 0.0f, true));
}

TEST_F(March, AllocatesNothing) {
    volume.flags.set({ShaderFlag::lightCache, ShaderFlag::jitter});
    // The cache is allocated before counting starts, so only allocations made during the march
    // itself are counted.
    ASSERT_TRUE(volume.lightCache->allocateGridLightCache(volume, volume.resolution));
    EXPECT_EQ(test::countAllocations([&] { look(); }), 0);
}

} // namespace

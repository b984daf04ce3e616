/*
 * Checks shadeAtmosphericRay against results worked out by hand for uniform volumes, whose light
 * loss is a plain power of two. The Atmosphere fixture lines volumes up with add; look runs the
 * pass with a colour and shadow the pass without one, both along the same ray. They share one
 * lamp, so what a test sets in its rayState, diffuseDepth or leftVolume still holds for later
 * calls. The tests go from compositing and early stops through sampling, GI limits, scattering and
 * cutters to endless marches, the volume tree and a heap that runs out.
 */
#include "volume/march/atmospheric_ray.h"

#include "tests/support/heap_faults.h"
#include "tests/support/log_capture.h"
#include "tests/support/near.h"
#include "tests/support/volumes.h"

#include <deque>

using test::isNear;

namespace {

constexpr float tolerance = 2e-3f;

/// Answers from a list, in reverse, and remembers which query it was asked.
struct ListFinder final : VolumeFinder {
    explicit ListFinder(std::vector<VolumeShader*> volumes) : volumes(std::move(volumes)) {}

    bool isEnabled() const override { return enabled; }
    std::span<const VolumeOnRay> findVolumesOnRay(const Vector& origin, const Vector& direction, float tMin,
                                                  float tMax, int) override {
        ++queries;
        found.clear();
        for (VolumeShader* volume : volumes) {
            GridRay ray(volume->worldToGridOpen, origin, direction, tMin, tMax);
            ray.clipTo(volume->gridBox);
            // A volume that the ray misses is left out, so the answer can be shorter than the
            // list.
            if (ray.hasLength()) found.push_back({volume, 0, ray});
        }
        std::ranges::reverse(found);
        // The span views the member, so it holds only until the next query clears it.
        return found;
    }
    std::span<const VolumeOnRay> findVolumesOnRayLarge(const Vector& origin, const Vector& direction,
                                                       float tMin, float tMax, int thread) override {
        // A large query is counted twice, here and in findVolumesOnRay, so queries is the total of
        // both kinds.
        ++largeQueries;
        return findVolumesOnRay(origin, direction, tMin, tMax, thread);
    }

    std::vector<VolumeShader*> volumes;
    std::vector<VolumeOnRay> found;
    bool enabled = true;
    int queries = 0;
    int largeQueries = 0;
};

/// Volumes of eight cells in a row along x, lit white and seen from the left against black.
class Atmosphere : public testing::Test {
protected:
    struct Seen {
        Color color{};
        Color opacity{};
        int result = 0;
    };

    /// The volume lets 2^-halvings of the light through.
    test::Volume& add(float x, float halvings = 1.0f, const Color& color = Color(1.0f)) {
        // Each of the eight cells takes an eighth of the halvings, so a ray along the whole row
        // loses exactly `halvings` of them.
        test::Volume& volume = storage.emplace_back(Vec3i(8, 2, 2), test::uniform(halvings / 8.0f));
        volume.flags.set(ShaderFlag::atmospheric);
        volume.params.simpleColor = color;
        // Moves the two cells of y and z to -1 to 1, which puts the ray at y = z = 0 through the
        // middle.
        volume.place(Transform::translation({x, -1, -1}));
        volumes.push_back(&volume);
        return volume;
    }

    Seen look(const Color& behind = {}, float power = 1.0f, int samples = 0) {
        // The colour goes in as the background and comes out with the volumes composited over it.
        Seen seen{.color = behind};
        seen.result = shadeAtmosphericRay(tree, from, to, &seen.color, seen.opacity, lamp, 0.0f, volumes,
                                          false, power, samples);
        return seen;
    }

    Color shadow(bool ownShadow = false) {
        Color opacity;
        // A null colour asks for the opacity alone; its complement is the light that gets through.
        shadeAtmosphericRay(tree, from, to, nullptr, opacity, lamp, 0.0f, volumes, ownShadow, 1.0f, 0);
        // look uses the same lamp, and a shadow state left in it would carry over into the next
        // colour pass.
        lamp.rayState.clear(RayState::shadow);
        return opacity.complement();
    }

    // A deque keeps its elements in place as it grows, so the pointers in `volumes` and the
    // references that add returns stay valid.
    std::deque<test::Volume> storage;
    std::vector<VolumeShader*> volumes;
    VolumeFinder* tree = nullptr;
    test::Lamp lamp;
    Vector from{-8, 0, 0};
    // Long enough for the longest row below: volume 1024 starts at 3174.4 and ends at 3182.4.
    Vector to{4088, 0, 0};
};

TEST_F(Atmosphere, LeavesARayThatCrossesNothingAlone) {
    add(0).place(Transform::translation({0, 5, 0}));
    EXPECT_EQ(look(Color(3.0f)).result, 0);
    // Scaled to nothing, this volume has no usable inverse from world to grid and must count as
    // not crossed.
    add(0).place(Transform::scaling(Vector(0.0f)));
    EXPECT_EQ(look(Color(3.0f)).color, Color(3.0f));
    EXPECT_EQ(shadow(), Color(1.0f));
    add(0);
    // The new volume does lie around this point, but the ray has no length.
    from = to = {4, 0, 0};
    EXPECT_EQ(look().result, 0);
}

TEST_F(Atmosphere, CompositesFromFrontToBackInAnyListOrder) {
    add(20, 1.0f, {0, 1, 0});
    add(0, 2.0f, {1, 0, 0});
    // Green is added first, so the list runs from back to front in the first pass and from front
    // to back in the second.
    for (int order = 0; order < 2; ++order, std::ranges::reverse(volumes)) {
        const Seen seen = look({0, 0, 1});
        EXPECT_EQ(seen.result, 2);
        // Red in front takes 1 - 1/4 = 0.75, green takes half of the remaining 0.25, and the last
        // 0.125 is the blue behind.
        EXPECT_TRUE(isNear(seen.color, Color(0.75f, 0.125f, 0.125f), tolerance));
        EXPECT_TRUE(isNear(seen.opacity, Color(0.875f), tolerance));
        EXPECT_TRUE(isNear(shadow(), Color(0.125f), tolerance));
    }
}

TEST_F(Atmosphere, InterleavesTheStepsOfOverlappingVolumes) {
    add(4.25f, 2.0f, {0, 1, 0});
    add(0, 2.0f, {1, 0, 0});
    // Half of the light comes from the red alone, the next three eighths from both, one sixteenth from the
    // green.
    const Seen seen = look();
    // The numbers are those of an overlap from 4 to 8. With the real start at 4.25 the exact
    // colour is about (0.695, 0.242, 0), which is why the tolerance is wider here.
    EXPECT_TRUE(isNear(seen.color, Color(0.6875f, 0.25f, 0), 0.012f));
    EXPECT_NEAR(seen.opacity.r, 0.9375f, tolerance);
}

TEST_F(Atmosphere, TurnsOpaqueOnceLessThanStopTranspIsLeft) {
    add(0, 8.0f).params.stopTransp = 0.2f;
    const Seen seen = look(Color(5.0f));
    EXPECT_EQ(seen.opacity, Color(1.0f));
    // Each cell halves the light: 0.25 is left after 2 cells and 0.177 after 2.5, where the march
    // stops. The colour keeps what was gathered up to there, while the opacity jumps to 1 and
    // hides the background of 5.
    EXPECT_NEAR(seen.color.r, 1.0f - std::exp2(-2.5f), tolerance);
    EXPECT_EQ(shadow(), Color{});
}

TEST_F(Atmosphere, RaisesTheColourToItsPowerWhereThereIsOpacity) {
    test::Volume& volume = add(0, 1.0f, Color(0.5f));
    volume.flags.set(ShaderFlag::opacityTimesMap);
    volume.maps[TextureMap::opacity] = [](const Vector&) { return Color(1, 1, 0); };
    // The gathered 0.25 over the opacity 0.5 is 0.5; squared and weighted again it is 0.125.
    // Squaring the gathered colour itself would give 0.0625. Blue has no opacity to divide by and
    // must stay 0.
    EXPECT_TRUE(isNear(look({}, 2.0f).color, Color(0.125f, 0.125f, 0), tolerance));
}

TEST_F(Atmosphere, SumsChannelsAndPerLightResultsWithTheWeightsOfTheColour) {
    struct Tally : test::Lamp {
        void scaleTransmittance(Color& color, const RaySegment&) override { color *= 3.0f; }
        void addLightingResult(const Color& weight) override {
            total += weight * channelValue[OutputChannel::lighting];
        }
        void scaleResults(float factor) override { total *= factor; }
        Color total{};
    };
    test::Volume& volume = add(92, 1.0f, Color(0.5f));
    volume.params.volZDepth = 1;
    volume.flags.set(ShaderFlag::scaleTransmittance);
    for (const int samples : {0, 1000}) {
        // A new tally for each pass, since its total only ever adds up.
        Tally tally;
        for (const OutputChannel channel : {OutputChannel::lighting, OutputChannel::depth})
            tally.request(channel);
        Color color{}, opacity;
        shadeAtmosphericRay(nullptr, from, to, &color, opacity, tally, 0.0f, volumes, false, 1.0f, samples);
        // Half the light meets a colour of 0.5, which makes 0.25, and scaleTransmittance triples
        // it. The lighting channel and the per-light total below stay at 0.25, so the factor
        // reaches the colour alone.
        EXPECT_NEAR(color.r, 0.75f, 3 * tolerance);
        EXPECT_NEAR(tally.total.r, 0.25f, tolerance);
        EXPECT_NEAR(tally.channelValue[OutputChannel::lighting].r, 0.25f, tolerance);
        // The mean depth of the light is 8 (1 / ln 2 - 1) cells, and each step counts from its far end.
        EXPECT_NEAR(tally.channelValue[OutputChannel::depth].r / opacity.g, 103.79f, 0.05f);
    }
}

TEST_F(Atmosphere, SampledShadingLightsFewStepsAndComesWithinOneSample) {
    add(0, 2.0f, {1, 0, 0});
    add(20, 1.0f, {0, 1, 0});
    for (const int samples : {1, 4, 7, 64}) {
        lamp.calls = 0;
        const Seen seen = look({}, 1.0f, samples);
        // The two volumes have 16 cells in half-cell steps, so 32 is the most there is to light,
        // however many samples are asked for.
        EXPECT_LE(lamp.calls, std::min(samples, 32));
        EXPECT_TRUE(isNear(seen.opacity, Color(0.875f), 1.0f / samples));
        EXPECT_TRUE(isNear(seen.color, Color(0.75f, 0.125f, 0), 1.0f / samples));
    }
    // A negative count must come as close as the full march does, not just within a sample.
    EXPECT_NEAR(look({}, 1.0f, -3).opacity.r, 0.875f, tolerance);
}

TEST_F(Atmosphere, ObeysTheNodesVisibilityAndGiLimits) {
    using enum RayState;
    const struct {
        Flags<NodeFlag> node;
        Flags<RayState> state;
        int depth;
        float opacity, color;
    } cases[] = {
        {NodeFlag::hiddenFromCamera, {}, 0, 0, 0},
        {NodeFlag::castsNoShadow, {}, 0, 0.5f, 0.5f},
        {NodeFlag::generatesGi, globalIllumination, 2, 0.5f, 1.5f},
        {NodeFlag::generatesGi, globalIllumination, 3, 0.5f, 0},
        {{}, globalIllumination, 1, 0.5f, 0},
        {{}, {globalIllumination, reducedShading}, 1, 0, 0},
        {{}, {globalIllumination, reducedShading, ignoresGiLimits}, 3, 0.5f, 1.5f},
    };
    test::Volume& volume = add(0);
    volume.params.bounces = 2;
    volume.params.giGenerateMultiplier = 3.0f;
    // Only the first case has a node with this flag, and it alone vanishes because of it.
    lamp.rayState2 = NodeFlag::hiddenFromCamera;
    // With bounces at 2, depth 2 still gives light, 0.5 * 3 = 1.5, and depth 3 gives none but
    // keeps its opacity. Without generatesGi the colour goes too, and reducedShading then drops
    // the opacity as well. ignoresGiLimits lifts both limits.
    for (const auto& [node, state, depth, opacity, color] : cases) {
        volume.nodeFlags = node;
        lamp.rayState = state;
        lamp.diffuseDepth = depth;
        for (const int samples : {0, 2000}) {
            const Seen seen = look({}, 1.0f, samples);
            EXPECT_NEAR(seen.opacity.r, opacity, tolerance);
            EXPECT_NEAR(seen.color.r, color, 3 * tolerance);
        }
    }
    volume.nodeFlags = NodeFlag::castsNoShadow;
    EXPECT_EQ(this->shadow(), Color(1.0f));
}

TEST_F(Atmosphere, ApproximatedScatteringLightensTheShadowByTheAlbedo) {
    test::Volume& volume = add(0, 4.0f, {0.0f, 0.5f, 1.0f});
    volume.params.transfExt = 2.0f;
    // Sixteen half-cell steps, each with the opacity 1 - 2^-0.25 = 0.159, add up to about 2.546.
    const float opacitySum = 16.0f * (1.0f - std::exp2(-0.25f));
    // All three are (1 - A) / (exp(a (1 - A)) - A) for the albedos A = 0, 0.5 and 1, the last one
    // as a limit. At a = 0 each gives 1.
    const auto diffused = [](float a) {
        return Color(std::exp(-a), 0.5f / (std::exp(a / 2) - 0.5f), 1.0f / (1.0f + a));
    };

    EXPECT_TRUE(isNear(shadow(), Color(0.0625f), tolerance));
    volume.params.shadStrength = 0.5f;
    // The strength halves the opacity of each step, not the exponent, so the result is 0.265 and
    // not the square root of 0.0625, which is 0.25.
    EXPECT_NEAR(shadow().r, std::pow(1.0f - opacitySum / 32.0f, 16.0f), tolerance);
    volume.params.noScatter = Scattering::approximateWithShadows;
    EXPECT_TRUE(isNear(shadow(), diffused(opacitySum / 8.0f), tolerance));

    volume.params.noScatter = Scattering::approximate;
    lamp.leftVolume = &volume;
    // For the whole sum this is about (0.078, 0.163, 0.282).
    EXPECT_TRUE(isNear(shadow(true), diffused(opacitySum), tolerance));
    // The quarter sum gives about (0.529, 0.572, 0.611) before the factors. Only blue, at 1.22,
    // needs the cap at 1.
    EXPECT_TRUE(
        isNear(shadow(), minEach(diffused(opacitySum / 4.0f) * Color(1, 1.5f, 2), Color(1.0f)), tolerance));

    // White is the last channel to go dark, at 0.282.
    volume.params.stopTransp = 0.27f;
    EXPECT_GT(shadow(true).b, 0.28f);
    volume.params.stopTransp = 0.29f;
    EXPECT_EQ(shadow(true), Color{});

    volume.flags.set(ShaderFlag::opacityTimesMap);
    volume.maps[TextureMap::opacity] = [](const Vector&) { return Color(1, 0, 0); };
    // Green has no opacity left to add up, so it passes whole. That also keeps the ray above
    // stopTransp, which is still 0.29.
    EXPECT_EQ(shadow(true).g, 1.0f);
}

TEST_F(Atmosphere, ACutterSplitsAPlacedVolumeIntoComplementaryPieces) {
    test::Volume& volume = add(0, 4.0f);
    // Fine steps keep the error at the faces of the cutter small, as these do not fall on cell
    // borders.
    volume.params.rendStep = volume.params.rendShadStep = 0.01f;
    // It runs backwards through the world, from x = 26 to 10, halving the light every 4 units.
    volume.place(Transform::scaling(Vector(2.0f))
                     .then(Transform::rotation({0, 0, 1}, pi))
                     .then(Transform::translation({26, 2, -2})));
    const struct {
        float center, radius, kept;
    } cases[] = {{16, 2, 4},     {10, 4, 4},  {26, 12, 12}, {18, 8.5f, 16},
                 {18, 1000, 16}, {100, 1, 0}, {2, 7.5f, 0}};
    test::CubeCutter cutter;
    // A cutter covers center - radius to center + radius and `kept` is its overlap with 10 to 26:
    // 6 to 14 leaves 4, 14 to 38 leaves 12. The cube of radius 1000 also holds the start of the
    // ray, and the last two lie beyond the volume and before it.
    for (const auto& [center, radius, kept] : cases) {
        cutter.cut(volume, Transform::scaling(Vector(radius)).then(Transform::translation({center, 0, 0})));
        for (const bool inverted : {false, true}) {
            volume.flags.set(ShaderFlag::invertCutter, inverted);
            // For kept = 4 the piece lets 2^-1 through and the inverted one 2^-3; their product is
            // the 2^-4 of the uncut volume.
            const float expected = std::exp2(-(inverted ? 16.0f - kept : kept) / 4.0f);
            EXPECT_NEAR(look().opacity.r, 1.0f - expected, 0.02f) << center << " +- " << radius;
            EXPECT_NEAR(shadow().r, expected, 0.02f);
        }
    }
}

TEST_F(Atmosphere, GivesUpOnACutterOrAMarchThatNeverEnds) {
    struct Endless : test::CubeCutter {
        HitKind intersectObject(int, Ray& ray, float) const override {
            // A hit that leaves the ray without length, so a search for the next one never gets
            // ahead.
            ray.tmax = ray.tmin;
            return HitKind::front;
        }
    } cutter;
    struct Stuck : test::Volume {
        using VolumeOf::VolumeOf;
        bool marchRay(RaySegment&, Illuminator&, float, bool, Color*) override { return false; }
    } stuck(Vec3i(2));

    const test::LogCapture log;
    volumes = {&stuck};
    look();
    shadow();
    volumes = {&add(0)};
    cutter.cut(*volumes[0], Transform::scaling(Vector(100.0f)));
    look();
    // No image is compared: that the calls return and that these lines are logged is the whole
    // test.
    for (const char* line : {"color cycle!", "alpha cycle!", "loop mint>=maxt", "loop gmaxt"})
        EXPECT_TRUE(log.contains(line)) << line;
}

TEST_F(Atmosphere, AsksTheTreeOnlyForManyVolumesAndGetsTheSameImage) {
    for (const size_t count : {10, 11, 1024, 1025}) {
        while (volumes.size() < count) {
            const auto i = static_cast<float>(volumes.size());
            add(i * 3.1f, 0.05f, {std::fmod(i * 0.37f, 1.0f), 0.5f, 0});
        }
        // The finder of the previous pass no longer exists, and without a tree the list itself is
        // walked.
        tree = nullptr;
        const Seen plain = look();
        ListFinder finder(volumes);
        tree = &finder;
        const Seen throughTree = look();
        EXPECT_EQ(throughTree.result, static_cast<int>(count));
        EXPECT_TRUE(isNear(throughTree.color, plain.color, 1e-4f));
        // The counts sit on both sides of two limits: above 10 volumes the tree is asked, above
        // 1024 by its large query.
        EXPECT_EQ(finder.largeQueries, count == 1025);
        finder.enabled = false;
        shadow();
        // One query from look and none from shadow, because a disabled tree is passed over.
        EXPECT_EQ(finder.queries, count > 10);
    }
}

TEST_F(Atmosphere, UsesTheHeapOnlyBeyondSixteenVolumesAndSurvivesWithoutIt) {
    while (volumes.size() < 16) add(0, 0.1f);
    EXPECT_EQ(test::countAllocations([&] { look(); }), 0);
    while (volumes.size() < 40) add(0, 0.1f);
    test::failEachAllocation([&](const test::HeapFault& fault) {
        const float passed = 1.0f - look().opacity.r;
        // Sixteen volumes pass 2^-1.6 = 0.33 and fifteen 2^-1.5 = 0.354, so even without memory at
        // least sixteen must be shaded.
        EXPECT_LT(passed, std::exp2(-1.5f));
        // All forty together pass 2^-4. That result must appear exactly when no allocation failed.
        EXPECT_EQ(std::abs(passed - 0.0625f) < tolerance, !fault.struck());
    });
}

} // namespace

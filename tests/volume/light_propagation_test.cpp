#include "grid/cell_range.h"
#include "tests/support/near.h"
#include "tests/support/random.h"
#include "tests/support/thread_pool.h"
#include "volume/lighting/light_propagator.h"

#include <map>

namespace {

using Map = std::vector<Color>;

template <typename Extinction>
LightMedium makeMedium(const Vec3i& res, Extinction extinctionAt) {
    LightMedium medium{.res = res, .extinction = {}, .box = {}, .runs = {}};
    EXPECT_TRUE(medium.extinction.setExactSize(res.cellCount()));
    forEachCell(res, 0, res.cellCount(),
                [&](int64_t index, const Vec3i& cell) { medium.extinction[index] = extinctionAt(cell); });
    medium.findAbsorbers(0.0f, 1.0f);
    EXPECT_TRUE(medium.findEmptyRuns(3));
    return medium;
}

Vec3i randomCell(test::Random& random, const Vec3i& low, const Vec3i& high) {
    const Vec3i size = high - low + Vec3i(1);
    return low + Vec3i{random.below(size.x), random.below(size.y), random.below(size.z)};
}

/// A few puffs with empty space between and around them.
LightMedium randomPuffs(test::Random& random) {
    const Vec3i res = randomCell(random, Vec3i(10), Vec3i(18));
    std::vector<Vec3i> centres(4);
    for (Vec3i& center : centres) center = randomCell(random, Vec3i(3), res - Vec3i(4));
    return makeMedium(res, [&](const Vec3i& cell) {
        const auto isNear = [&](const Vec3i& center) { return length((cell - center).toVector()) < 1.5f; };
        return std::ranges::any_of(centres, isNear) ? -random.uniform(0.05f, 1.0f) : 0.0f;
    });
}

VolumeShaderParams paramsWith(float stopTransp, LightDecay decay = LightDecay::inverseSquare) {
    VolumeShaderParams params;
    params.stopTransp = stopTransp;
    params.alDecay = decay;
    params.simpleColor = {1.0f, 0.5f, 0.0f};
    return params;
}

template <typename Variant>
void propagate(const LightMedium& medium, const Variant& variant, const VolumeShaderParams& params,
               const std::vector<LightSource>& sources, Map& map) {
    map.resize(static_cast<size_t>(medium.res.cellCount()));
    LightPropagator<Variant> propagator(medium, variant, params);
    ASSERT_TRUE(propagator.allocate());
    for (const LightSource& source : sources) propagator.propagateCellLight(source, map);
}

/// The ray's value at a cell by plain recursion towards the source, with no threshold and no skipping.
template <typename Variant>
class RayOracle {
public:
    RayOracle(const LightMedium& medium, const Vec3i& source, const AxisDirection& direction)
        : medium(medium), source(source), direction(direction) {}

    double valueAt(int plane, int t1, int t2) {
        const auto [entry, isNew] = known.try_emplace({plane, t1, t2});
        if (isNew) entry->second = compute(plane, t1, t2);
        return entry->second;
    }

private:
    double compute(int plane, int t1, int t2) {
        Vec3i cell = source;
        cell[direction.main] += plane * direction.step;
        cell[direction.t1] += t1;
        cell[direction.t2] += t2;
        const float e = medium.extinction[medium.res.indexOf(cell)];
        if (plane == 0) return Variant::atSource(std::exp(e / 2));

        const double u = double(t1) * (plane - 1) / plane;
        const double v = double(t2) * (plane - 1) / plane;
        double behind = 0.0;
        for (int a = t1 - 1; a <= t1 + 1; ++a) {
            for (int b = t2 - 1; b <= t2 + 1; ++b) {
                const double weight = std::max(0.0, 1 - std::abs(a - u)) * std::max(0.0, 1 - std::abs(b - v));
                if (weight > 0.0) behind += weight * valueAt(plane - 1, a, b);
            }
        }
        const float path = length((cell - source).toVector()) / static_cast<float>(plane);
        return Variant::attenuate(static_cast<float>(behind), std::exp(e * path));
    }

    const LightMedium& medium;
    const Vec3i source;
    const AxisDirection direction;
    std::map<std::array<int, 3>, double> known;
};

template <typename Variant>
void expectOracleLight(const LightMedium& medium, const Variant& variant, const Vec3i& source) {
    Map map;
    propagate(medium, variant, paramsWith(0.0f, LightDecay::none), {{source, Color(1.0f)}}, map);
    std::vector<RayOracle<Variant>> oracles;
    for (const AxisDirection& direction : axisDirections) oracles.emplace_back(medium, source, direction);

    forEachCell(medium.res, 0, std::ssize(map), [&](int64_t index, const Vec3i& cell) {
        if (medium.extinction[index] == 0.0f || cell == source) return;
        const Vec3i away = cell - source;
        Color sum{};
        float pyramids = 0.0f;
        for (size_t i = 0; i < oracles.size(); ++i) {
            const auto [main, step, t1, t2] = axisDirections[i];
            if (away[main] * step < std::max(std::abs(away[t1]), std::abs(away[t2]))) continue;
            sum += *variant.transmitted(float(oracles[i].valueAt(away[main] * step, away[t1], away[t2])));
            ++pyramids;
        }
        ASSERT_TRUE(test::isNear(map[index], sum / pyramids, 1e-5f)) << cell.toVector();
    });
}

class LightPropagation : public testing::Test {
    test::ThreadPool pool;
};

TEST_F(LightPropagation, DecaysWithDistanceInEveryDirection) {
    const Vec3i middle(8);
    const Color color(4, 2, 1);
    const LightMedium clear = makeMedium(Vec3i(17), [](const Vec3i&) { return -1e-7f; });
    for (const LightDecay decay : {LightDecay::none, LightDecay::inverse, LightDecay::inverseSquare}) {
        Map map;
        propagate(clear, TransmittanceVariant(), paramsWith(0.0f, decay), {{middle, color}}, map);
        forEachCell(clear.res, 0, std::ssize(map), [&](int64_t index, const Vec3i& cell) {
            const float divisor = std::pow(length((cell - middle).toVector()), static_cast<float>(decay));
            const Color expected = cell == middle ? Color{} : color / divisor;
            ASSERT_TRUE(test::isNear(map[index], expected, expected.r * 1e-5f)) << cell.toVector();
        });
    }
}

TEST_F(LightPropagation, FadesInSmokeAndEndsAtTheThreshold) {
    const LightMedium smoke = makeMedium(Vec3i(17), [](const Vec3i&) { return -0.1f; });
    Map map;
    propagate(smoke, TransmittanceVariant(), paramsWith(0.03f), {{Vec3i(8), Color(1.0f)}}, map);
    EXPECT_NEAR(map[smoke.res.indexOf({12, 8, 8})].r, 0.039852f, 1e-6f);
    EXPECT_NEAR(map[smoke.res.indexOf({8, 8, 1})].r, 0.0f, 0.0f) << "0.0096 in each channel is too faint";
    EXPECT_NEAR(map[smoke.res.indexOf({8, 8, 2})].r, std::exp(-0.65f) / 36, 1e-6f);

    // On a diagonal each of three pyramids brings a third, which alone is below that threshold.
    EXPECT_EQ(map[smoke.res.indexOf({11, 11, 11})].r, 0.0f);
    Map unlimited;
    propagate(smoke, TransmittanceVariant(), paramsWith(0.0f), {{Vec3i(8), Color(1.0f)}}, unlimited);
    EXPECT_NEAR(unlimited[smoke.res.indexOf({11, 11, 11})].r, 0.020954f, 1e-6f);
}

TEST_F(LightPropagation, SkippingEmptySpaceChangesNothingThatAbsorbs) {
    test::Random random;
    for (int round = 0; round < 25 && !HasFailure(); ++round) {
        const LightMedium medium = randomPuffs(random);
        const Vec3i source = randomCell(random, medium.box.min, medium.box.max);
        expectOracleLight(medium, TransmittanceVariant(), source);
        expectOracleLight(medium, OpacityVariant(paramsWith(0.0f)), source);
    }
}

TEST_F(LightPropagation, ASourceInOrBesideTheBoxLeavesNothingBehindForTheNext) {
    test::Random random;
    for (int round = 0; round < 30; ++round) {
        const LightMedium medium = randomPuffs(random);
        const VolumeShaderParams params = paramsWith(random.uniform(0.0f, 0.3f), LightDecay(round % 3));
        std::vector<LightSource> sources(30);
        for (LightSource& source : sources) {
            source = {randomCell(random, medium.box.min - Vec3i(2), medium.box.max + Vec3i(2)),
                      toColor(random.point(0.0f, 3.0f))};
        }
        const auto check = [&](const auto& variant) {
            Map together, oneByOne;
            propagate(medium, variant, params, sources, together);
            for (const LightSource& source : sources) propagate(medium, variant, params, {source}, oneByOne);
            EXPECT_TRUE(together == oneByOne) << "round " << round;
        };
        check(TransmittanceVariant());
        check(OpacityVariant(params));
    }
}

TEST_F(LightPropagation, RunsAreCappedAndStopBitsNeedAnEmptyCone) {
    constexpr size_t backwards = 0, forwards = 3;
    const LightMedium rod =
        makeMedium({4200, 1, 1}, [](const Vec3i& c) { return c.x % 4199 == 0 ? -1.0f : 0.0f; });
    for (const auto& [x, ahead, behind] :
         {std::array{1, 0, 0}, {2, 4095, 1}, {4096, 1, 4095}, {4097, 0, 0}, {4098, 100, 1}}) {
        EXPECT_EQ(rod.runs[forwards][x].run(), ahead) << x;
        EXPECT_EQ(rod.runs[backwards][x].run(), behind) << x;
    }

    const LightMedium corners =
        makeMedium(Vec3i(12), [](const Vec3i& c) { return c == Vec3i(0) || c == Vec3i(11) ? -1.0f : 0.0f; });
    const auto stopBits = [&](const Vec3i& cell) {
        return corners.runs[forwards][corners.res.indexOf(cell)].bits & RunWord::allStopBits;
    };
    EXPECT_EQ(stopBits({11, 5, 5}), RunWord::allStopBits);
    EXPECT_EQ(stopBits({4, 5, 5}), RunWord::allStopBits & ~RunWord::stopBit(1, 1));
    EXPECT_EQ(stopBits({4, 10, 5}), RunWord::stopBit(1, -1) | RunWord::stopBit(-1, -1));
    EXPECT_EQ(stopBits({9, 11, 11}), 0);
}

TEST(ScatteredLight, GoesDeeperInBrighterSmokeAndEndsWithTheTable) {
    VolumeShaderParams params = paramsWith(0.0f);
    params.transfOwn = 2.0f;
    const OpacityVariant variant(params);
    EXPECT_TRUE(test::isNear(*variant.transmitted(12.0f),
                             {0.25f, 0.5f / (std::exp(1.5f) - 0.5f), std::exp(-3.0f)}, 1e-4f));
    EXPECT_FLOAT_EQ(variant.transmitted(2.0f)->r, 0.75f);
    EXPECT_EQ(variant.transmitted(48.0f)->b, 0.0f);
    EXPECT_FALSE(variant.transmitted(400.0f));

    params.transfOwn = 0.0f;
    for (const float value : {0.0f, 1.0f, -1.0f}) EXPECT_FALSE(OpacityVariant(params).transmitted(value));
}

} // namespace

/*
 * Compares the grid samplers with a slow model in double precision that weighs every cell by the
 * closed form of the filter. Further tests pin what the model leaves out: wild coordinates, which
 * outputs are written, the shortcuts of the trilinear sampler, weighting by another channel, and
 * colours. The splats are then tied to the samplers, since both must use the same weights for a
 * point.
 */
#include "grid/samplers.h"

#include "grid/cell_weights.h"
#include "grid/splats.h"
#include "tests/support/frames.h"
#include "tests/support/held_grids.h"
#include "tests/support/near.h"
#include "tests/support/random.h"

#include <bit>
#include <numeric>

namespace {

using Grid = GridChannelProxy<float>;
constexpr float unwritten = -77.0f;
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

Grid randomGrid(const Vec3i& res, uint32_t seed) {
    test::Random random(seed);
    return test::makeGrid(res, [&](const Vector&) { return random.uniform(); });
}

float sampleOne(SamplerKind kind, uint32_t wrapMask, const Grid& grid, const Vector& p) {
    float value = unwritten;
    getGridSampler(kind, wrapMask)(&grid, p, &value, 1, 1, 0, 0);
    return value;
}

double tent(double distance) {
    return std::max(0.0, 1.0 - std::abs(distance));
}

// The quadratic B-spline: both pieces give 0.5 at a distance of 0.5, and from 1.5 on the weight is
// 0.
double spline(double distance) {
    return std::abs(distance) < 0.5 ? 0.75 - sqr(distance)
                                    : 0.5 * sqr(std::max(0.0, 1.5 - std::abs(distance)));
}

/// The weight of cell `i` of `n` at `x`, from the filters' closed forms.
double weightOf(SamplerKind kind, bool periodic, int i, int n, double x) {
    const double inside = std::clamp(x, 0.0, n - 1.0);
    if (kind == SamplerKind::nearest) return std::floor(inside + 0.5) == i;
    const auto filter = kind == SamplerKind::trilinear ? tent : spline;
    if (periodic) {
        double sum = 0.0;
        // Adds up the copies of cell `i` that repeat every `n` cells. The test points reach from
        // -12 to 20, so 30 periods to each side are enough even for n = 1.
        for (int period = -30; period <= 30; ++period) sum += filter(x - i - period * n);
        return sum;
    }
    // An axis of one or two cells is too short for the spline and reads cell 0 at every x.
    if (kind == SamplerKind::bSpline && n <= 2) return i == 0;
    // Near a border the spline gives way to the tent. For n = 5 that is below 0.5 and from 3.5 on,
    // so x = 0.2 takes 0.8 of cell 0 and 0.2 of cell 1.
    return x < 0.5 || x >= n - 1.5 ? tent(inside - i) : filter(x - i);
}

// Weighs every cell with the product of its three axis weights, without a shortcut. Bit 0 of
// `wrapMask` wraps x, bit 1 wraps y and bit 2 wraps z.
double bruteForce(SamplerKind kind, uint32_t wrapMask, const Grid& grid, const Vector& p) {
    const Vec3i res = grid.data->res;
    std::vector<double> weights[3];
    for (int axis = 0; axis < 3; ++axis) {
        for (int i = 0; i < res[axis]; ++i)
            weights[axis].push_back(weightOf(kind, wrapMask >> axis & 1, i, res[axis], p[axis]));
    }
    double sum = 0.0;
    for (int64_t index = 0; index < res.cellCount(); ++index) {
        const Vec3i cell = res.cellAt(index);
        sum += weights[0][cell.x] * weights[1][cell.y] * weights[2][cell.z] * grid.data->cells[index];
    }
    return sum;
}

constexpr SamplerKind allKinds[] = {SamplerKind::nearest, SamplerKind::trilinear, SamplerKind::bSpline};

TEST(GridSamplers, AllMatchBruteForceOnDenseAndHeldGrids) {
    const test::HeldGrids library;
    test::Random random;
    for (const Vec3i& res : {Vec3i{5, 7, 9}, Vec3i{1, 2, 3}}) {
        const Grid dense = randomGrid(res, 2);
        const Grid held = library.copyOf(dense);
        std::vector<Vector> points{Vector(0.0f), Vector(-1e-7f), res.toVector(),
                                   res.toVector() - Vector(1.0f)};
        for (int i = 0; i < 40; ++i) {
            points.push_back(mulEach(random.point(), res.toVector() - Vector(1.0f)));
            points.push_back(random.point(-12.0f, 20.0f));
        }
        for (const SamplerKind kind : allKinds) {
            for (uint32_t wrapMask = 0; wrapMask < wrapMaskCount; ++wrapMask) {
                for (const Vector& p : points) {
                    const double expected = bruteForce(kind, wrapMask, dense, p);
                    ASSERT_NEAR(sampleOne(kind, wrapMask, dense, p), expected, 1e-5)
                        << int(kind) << ' ' << wrapMask << p;
                    ASSERT_NEAR(sampleOne(kind, wrapMask, held, p), expected, 1e-5)
                        << int(kind) << ' ' << wrapMask << p;
                }
            }
        }
    }
}

// With 2 in every cell, a read inside the grid gives 2 as long as the weights add up to 1. NaN,
// the infinities and 2^31, the first value past a 32-bit int, have to be brought into range before
// they become indices.
TEST(GridSamplers, AnyCoordinateReadsInsideTheGrid) {
    const Grid grid = test::makeGrid({3, 4, 5}, test::uniform(2.0f));
    for (const GridSampler sampler : GridSamplerTable) {
        for (const float x : {notANumber, infinity, -infinity, 3e38f, -3e38f, 2147483648.0f, -1e-30f}) {
            for (const Vector& p : {Vector(x), Vector(x, 1, 1), Vector(1, x, 1), Vector(1, 1, x)}) {
                float value = unwritten;
                sampler(&grid, p, &value, 1, 1, 0, 0);
                EXPECT_NEAR(value, 2.0f, 1e-5f) << p;
            }
        }
    }
}

TEST(GridSamplers, WriteOnlyThePresentChannelsThatAreAskedFor) {
    const auto filled = [](float value) { return test::makeGrid(Vec3i(3), test::uniform(value)); };
    // Channel 0 is asked for but absent, 1 is not asked for, 2 is sampled, 3 is weighted by the
    // absent channel 0 and so comes out plain, and 4 lies past the count.
    const Grid channels[] = {{}, filled(1.0f), filled(2.0f), filled(3.0f), filled(4.0f)};
    const Grid flat = test::makeGrid({3, 0, 3}, test::uniform(1.0f));
    for (const SamplerKind kind : allKinds) {
        std::vector<float> out(5, unwritten);
        getGridSampler(kind)(channels, Vector(1.0f), out.data(), 4, 0b10101, 0b01000, 0);
        EXPECT_EQ(out, (std::vector{unwritten, unwritten, 2.0f, 3.0f, unwritten}));
        EXPECT_EQ(sampleOne(kind, 0, flat, Vector(1.0f)), unwritten);
    }
}

TEST(GridSamplers, TrilinearShortcutsGiveTheGeneralValuesBitForBit) {
    const Vec3i res{6, 5, 7};
    const Grid grid = randomGrid(res, 5);
    // Sampled as a weighted channel whose weight is absent, a channel takes the road for any point.
    const Grid alone[] = {grid, grid}, unweighted[] = {grid, {}};
    test::Random random;
    for (int i = 0; i < 500; ++i) {
        const Vector p =
            i % 2 ? mulEach(random.point(), res.toVector() - Vector(1.0f)) : random.point(-2.0f, 9.0f);
        float general = unwritten;
        sampleGridTrilinear(unweighted, p, &general, 2, 0, 1, 1);
        float many[2] = {unwritten, unwritten};
        sampleGridTrilinear(alone, p, many, 2, 0b11, 0, 0);
        // Compared as bits, since == would let 0 and -0 pass as equal.
        for (const float value : {sampleOne(SamplerKind::trilinear, 0, grid, p), many[0], many[1]})
            ASSERT_EQ(std::bit_cast<uint32_t>(value), std::bit_cast<uint32_t>(general)) << p;
    }
}

TEST(GridSamplers, TrilinearWritesNothingForOneChannelThatIsNotThere) {
    const Grid grid = test::makeGrid(Vec3i(3), test::uniform(1.0f));
    // The counts are none, a negative one, two with the wanted channel absent in front of a
    // present one, and one that is absent.
    const struct {
        std::vector<Grid> channels;
        int count;
    } cases[] = {{{grid}, 0}, {{grid}, -1}, {{{}, grid}, 2}, {{Grid{}}, 1}};
    for (const auto& [channels, count] : cases) {
        float value = unwritten;
        sampleGridTrilinear(channels.data(), Vector(1.0f), &value, count, 1, 0, 0);
        EXPECT_EQ(value, unwritten) << count;
    }
}

TEST(GridSamplers, TrilinearWeighsColoursByAnotherChannel) {
    const test::HeldGrids library;
    const Grid density = test::makeGrid({4, 1, 1}, [](const Vector& p) {
        return p.x == 0 ? 3.0f : p.x == 1 ? 1.0f : 0.0f;
    });
    const Grid color = test::makeGrid({4, 1, 1}, [](const Vector& p) { return 4.0f + 4.0f * p.x; });
    for (const bool isHeld : {false, true}) {
        const Grid channels[] = {
            isHeld ? library.copyOf(density) : density, isHeld ? library.copyOf(color) : color, {}};
        std::vector<float> out(3, unwritten);
        // Density is (3 + 1) / 2 = 2 and the colour (3 * 4 + 1 * 8) / (3 + 1) = 5, while the
        // absent third channel stays unwritten.
        sampleGridTrilinear(channels, {0.5f, 0, 0}, out.data(), 3, 0b001, 0b110, 0);
        EXPECT_EQ(out, (std::vector{2.0f, 5.0f, unwritten}));
        // Both cells have density 0, so there is nothing to divide by, and 0 is written to the
        // weighted channels, the absent one included.
        sampleGridTrilinear(channels, {2.5f, 0, 0}, out.data(), 3, 0b001, 0b110, 0);
        EXPECT_EQ(out, (std::vector{0.0f, 0.0f, 0.0f}));
    }
}

TEST(GridSamplers, ColourSamplersAgreeWithTheScalarOnes) {
    const Vec3i res{5, 4, 6};
    const Grid scalar = randomGrid(res, 3);
    GridChannelProxy<Color> colors;
    ASSERT_TRUE(colors.allocate(res));
    // Sampling is linear in the cells, so a grid that is a fixed multiple of the scalar one must
    // give that multiple of its samples.
    for (int64_t i = 0; i < res.cellCount(); ++i)
        colors.data->cells[i] = Color(1, 2, -3) * scalar.data->cells[i];

    test::Random random;
    for (int i = 0; i < 200; ++i) {
        const Vector p = random.point(-1.0f, 6.0f);
        Color linear, smooth;
        sampleColorTrilinear(&colors, p, &linear, 1, 1, 0);
        sampleColorBSpline(&colors, p, &smooth, 1, 0, 1);
        ASSERT_TRUE(
            test::isNear(linear, Color(1, 2, -3) * sampleOne(SamplerKind::trilinear, 0, scalar, p), 1e-5f));
        ASSERT_TRUE(
            test::isNear(smooth, Color(1, 2, -3) * sampleOne(SamplerKind::bSpline, 0, scalar, p), 1e-5f));
    }
}

TEST(GridSplats, AreTheAdjointOfTrilinearSampling) {
    const Vec3i res{4, 5, 3};
    const Grid field = randomGrid(res, 4);
    test::Random random;
    for (int i = 0; i < 50; ++i) {
        const Vector p = mulEach(random.point(), res.toVector() - Vector(1.0f));
        std::vector<float> scalars(res.cellCount()), weights(res.cellCount());
        std::vector<Color> colors(res.cellCount(), Color{});
        splatScalar(scalars.data(), res, p, 2.0f);
        splatColorWeighted(colors.data(), res, p, Color(1, 2, 3), weights.data());
        // Adds to what the weighted splat left, so each cell ends with (1, 2, 3) + (1, 0, 0) = (2,
        // 2, 3) times its weight.
        splatColor(colors.data(), res, p, Color(1, 0, 0));

        // Splatting 2 and then multiplying the cells with a field must give twice the field's
        // sample at the point. That fails as soon as a splat and a sampler weigh a cell
        // differently.
        EXPECT_NEAR(std::inner_product(scalars.begin(), scalars.end(), field.data->cells.data(), 0.0),
                    2.0f * sampleOne(SamplerKind::trilinear, 0, field, p), 1e-5);
        EXPECT_NEAR(std::accumulate(weights.begin(), weights.end(), 0.0), 1.0, 1e-5);
        for (size_t cell = 0; cell < colors.size(); ++cell)
            ASSERT_TRUE(test::isNear(colors[cell], Color(2, 2, 3) * weights[cell], 1e-5f));
    }
}

// At x = -0.5 the base is 0 and the fraction -0.5, hence the shares 1.5 and -0.5; rounding down
// would give cell 0 a share of 0.5. At -1.5 the base is -1, and just the second share, -0.5, lands
// in a cell.
TEST(GridSplats, TruncateTowardZeroAndSkipWhatLiesOutside) {
    const std::pair<float, std::vector<float>> cases[] = {{-0.5f, {1.5f, -0.5f}}, {-1.5f, {-0.5f, 0}},
                                                          {1.25f, {0, 0.75f}},    {-2.0f, {0, 0}},
                                                          {3e38f, {0, 0}},        {notANumber, {0, 0}}};
    for (const auto& [x, expected] : cases) {
        std::vector<float> cells(2);
        splatScalar(cells.data(), {2, 1, 1}, {x, 0, 0}, 1.0f);
        EXPECT_EQ(cells, expected) << x;
    }
}

TEST(CellWeights, AreClampedIntoTheGrid) {
    const CellWeights mixed = getCellWeights({4, 5, 6}, {-0.5f, 2.25f, 5.0f});
    EXPECT_EQ(mixed.base, Vec3i(0, 2, 5));
    // Cells run along x first, so the index is x + 4 * (y + 5 * z), here with x clamped to 0.
    EXPECT_EQ(mixed.index, 4 * (2 + 5 * 5));
    EXPECT_EQ(mixed.frac, Vector(0.0f, 0.25f, 0.0f));
    EXPECT_EQ(mixed.oneMinusFrac, Vector(1.0f, 0.75f, 1.0f));
    // A bit is set for each axis whose base is the last cell, as z = 5 is in a grid of 6.
    EXPECT_EQ(mixed.borderFlags, 0b100);

    // NaN goes to cell 0, and an axis with a single cell is at its border there already, which
    // sets bit 2.
    const CellWeights wild = getCellWeights({4, 5, 1}, {infinity, notANumber, -3.0f});
    EXPECT_EQ(wild.base, Vec3i(3, 0, 0));
    EXPECT_EQ(wild.borderFlags, 0b101);
}

} // namespace

/*
 * Runs runSmoothing on small grids whose results can be worked out by hand, then compares single
 * cells or whole cell lists. The grids pass through smoothed, which hands back the grid it was
 * given; the noise functor is also called directly on one value. The expected numbers come from a
 * 1-2-1 blur along each axis, a fade above a threshold and a noise factor taken from the position.
 */
#include "cache/process/smoothing.h"

#include "cache/process/smoothing_noise.h"
#include "tests/support/frames.h"
#include "tests/support/grid_values.h"
#include "tests/support/heap_faults.h"
#include "tests/support/held_grids.h"
#include "tests/support/log_capture.h"
#include "tests/support/random.h"
#include "tests/support/thread_pool.h"

#include <numeric>

namespace {

using Grid = GridChannelProxy<float>;

Grid smoothed(Grid grid, const SmoothingParams& params, int iterations = 3) {
    runSmoothing(iterations, grid, Transform::identity(), params);
    return grid;
}

// The generator starts anew in each call, and the thread test counts on equal cells from each
// call.
Grid roughGrid() {
    test::Random random;
    return test::makeGrid({9, 7, 13}, [&](const Vector&) { return random.uniform(); });
}

TEST(Smoothing, SpreadsAnImpulseBinomiallyAndUnsetsTheRange) {
    Grid impulse = test::makeGrid(Vec3i(11), [](const Vector& p) { return p == Vector(5.0f) ? 1.0f : 0.0f; });
    // A valid range goes in on both the proxy and its data, so that min above max afterwards must
    // come from the smoothing.
    impulse.min = impulse.data->min = 0.0f;
    impulse.max = impulse.data->max = 1.0f;
    const Grid grid = smoothed(impulse, {});

    // Three rounds of 1-2-1 give the weights 1 6 15 20 15 6 1 over 64 on each axis. Cell {2, 4, 7}
    // lies 3, 1 and 2 cells from the impulse and so takes 1, 15 and 6. The spread covers cells 2
    // to 8, short of the border, so the sum stays 1.
    EXPECT_FLOAT_EQ(test::cellOf(grid, Vec3i(5)), 20.0f * 20 * 20 / (64 * 64 * 64));
    EXPECT_FLOAT_EQ(test::cellOf(grid, {2, 4, 7}), 1.0f * 15 * 6 / (64 * 64 * 64));
    const std::vector<float> cells = test::cellsOf(grid);
    EXPECT_NEAR(std::accumulate(cells.begin(), cells.end(), 0.0), 1.0, 1e-6);
    EXPECT_GT(grid.min, grid.max);
    EXPECT_GT(grid.data->min, grid.data->max);
}

TEST(Smoothing, DoesNotWalkTheRowsOfAGridWithoutCells) {
    Grid grid;
    // There are no cells but 2^60 rows, so a loop over y and z that ignored the empty x axis would
    // not end in practice.
    ASSERT_TRUE(grid.allocate({0, 1 << 30, 1 << 30}));
    EXPECT_TRUE(smoothed(grid, {.noise = 1.0f}).data->cells.empty());
}

TEST(Smoothing, FadesInAboveARisingThreshold) {
    // Across this step the middle cell measures 1.1547 * 0.5 and blurs to 0.25; the others are borders.
    const auto step = [] {
        return test::makeGrid(Vec3i(3), [](const Vector& p) { return p.y == 2 ? 1.0f : 0.0f; });
    };
    const auto middleAfter = [&](float threshold, int iterations) {
        return test::cellOf(smoothed(step(), {threshold}, iterations), Vec3i(1));
    };
    constexpr float measure = 0.57735f;
    EXPECT_EQ(middleAfter(measure * 1.01f, 3), 0.0f);
    // A measure 1.1 times the threshold gives the weight 0.1, and one 3 times as high is capped at
    // 1. With 1.5 the first round weighs 0.5, the second 1.5 / 1.2 - 1 = 0.25.
    EXPECT_NEAR(middleAfter(measure / 1.1f, 3), 0.1f * 0.25f, 1e-5f);
    EXPECT_NEAR(middleAfter(measure / 3.0f, 1), 0.25f, 1e-6f);
    // The second round sees the first one's 0.125 as an eighth of its blur, at a threshold 1.2 times higher.
    EXPECT_NEAR(middleAfter(measure / 1.5f, 2), mix(0.125f, 0.25f + 0.125f / 8, 0.25f), 1e-5f);
}

TEST(Smoothing, LeavesRampsAndGridsWithoutInteriorAlone) {
    const test::LogCapture log;
    const auto ramp = [](const Vector& p) { return p.x + 2 * p.y - 3 * p.z; };
    const auto bumps = [](const Vector& p) { return sqr(p.x) + sqr(p.y); };
    // A ramp equals its own 1-2-1 mean, and whole numbers this small stay exact, so the comparison
    // needs no tolerance.
    EXPECT_EQ(test::cellsOf(smoothed(test::makeGrid(Vec3i(6), ramp), {})),
              test::cellsOf(test::makeGrid(Vec3i(6), ramp)));
    // The curved field would change in an interior cell, but with two layers in z every cell is a
    // border.
    for (const Vec3i& res : {Vec3i{5, 5, 2}, Vec3i{0, 5, 5}})
        EXPECT_EQ(test::cellsOf(smoothed(test::makeGrid(res, bumps), {})),
                  test::cellsOf(test::makeGrid(res, bumps)));
    EXPECT_TRUE(log.contains("Grid Smooth: "));
}

TEST(Smoothing, NoiseDependsOnThePositionAlone) {
    const auto factorAt = [](const Transform& cellToPosition, const Vec3i& cell) {
        // Starting from 1 leaves the bare factor, 1 + amount * (noise - 0.5), which is 0.5 + noise
        // here.
        float value = 1.0f;
        SmoothingAddNoiseFunc{1.0f, cellToPosition}.apply(&value, cell.x, cell.y, cell.z);
        return value;
    };
    EXPECT_NEAR(factorAt(Transform::identity(), Vec3i(0)), 0.5f + 0.8008663f, 1e-6f);
    EXPECT_NEAR(factorAt(Transform::identity(), {1, 2, 3}), 0.5f + 0.3154690f, 1e-6f);
    EXPECT_NEAR(factorAt(Transform::translation({1, 2, 0}), {0, 0, 3}), 0.5f + 0.3154690f, 1e-6f);
    // Every seed that overflows is the same one.
    EXPECT_EQ(factorAt(Transform::identity(), {0, 0, 4000}), factorAt(Transform::identity(), {0, 0, -9000}));

    const Grid noisy = smoothed(test::makeGrid({2, 3, 4}, test::uniform(2.0f)), {.noise = 0.5f});
    // The blur leaves a uniform 2 alone, so the change is noise, and it reaches this corner cell
    // too: 2 * 0.9077 = 1.8155.
    EXPECT_NEAR(test::cellOf(noisy, {1, 2, 3}), 2.0f * (1.0f + 0.5f * (0.3154690f - 0.5f)), 1e-6f);
}

TEST(Smoothing, IsTheSameOnManyThreadsAndOnAHeldGrid) {
    const SmoothingParams params{.threshold = 0.08f, .noise = 0.3f};
    // This must run before the pool below exists, or both sides of the comparison would use it.
    const std::vector<float> expected = test::cellsOf(smoothed(roughGrid(), params));
    EXPECT_NE(expected, test::cellsOf(smoothed(roughGrid(), {.threshold = 9.0f, .noise = 0.3f})));

    const test::ThreadPool pool;
    const test::HeldGrids library;
    EXPECT_EQ(test::cellsOf(smoothed(roughGrid(), params)), expected);
    const std::vector<float> held = test::cellsOf(smoothed(library.copyOf(roughGrid()), params));
    for (size_t i = 0; i < expected.size(); ++i) ASSERT_NEAR(held[i], expected[i], 1e-5f) << i;
}

TEST(Smoothing, WarnsAndKeepsTheGridWhenMemoryRunsOut) {
    const Grid grid = roughGrid();
    const test::LogCapture log;
    // Whichever allocation fails, the grid must still be present.
    test::failEachAllocation([&](const test::HeapFault&) { EXPECT_TRUE(smoothed(grid, {}).present); });
    EXPECT_TRUE(log.contains("[WARNING] Out of memory during grid smoothing\n"));
}

} // namespace

/*
 * Checks how handles share one counted grid record, for grids made here and for copies that
 * `HeldGrids` hands out. A copy raises the count and a release lowers it, and the last release
 * must bring the number of live heap blocks back to where it was. Empty handles, failing
 * allocations and several threads are covered too.
 */
#include "tests/support/frames.h"
#include "tests/support/heap_faults.h"
#include "tests/support/held_grids.h"

#include <thread>

namespace {

using Grid = GridChannelProxy<float>;
using standin::memory::liveBlocks;

TEST(GridChannelProxy, TheLastHandleFreesTheCellsWhereverTheyLive) {
    const test::HeldGrids library;
    const Grid dense = test::makeGrid({2, 3, 4}, [](const Vector& p) { return p.y; });
    for (const bool isHeld : {false, true}) {
        const int64_t blocksBefore = liveBlocks();
        Grid first =
            isHeld ? library.copyOf(dense) : test::makeGrid({2, 3, 4}, [](const Vector& p) { return p.y; });
        first.min = -1.0f;
        Grid second = first;
        // Assigning the record that a handle already has must leave the count at 2.
        second = first;
        EXPECT_EQ(first.data->refCount, 2);
        EXPECT_EQ(second.min, -1.0f);

        first.release();
        EXPECT_FALSE(first.present);
        EXPECT_GT(first.min, first.max);
        // Cell 5 of a 2 x 3 x 4 grid is x = 1, y = 2, z = 0, as 5 = 1 + 2 * 2.
        EXPECT_EQ(second.data->valueAt(5), 2.0f);
        second.release();
        EXPECT_EQ(liveBlocks(), blocksBefore);
    }
}

TEST(GridChannelProxy, AnEmptyHandlePassesOnItsRange) {
    Grid declared, copy;
    declared.min = -1.0f;
    declared.max = 2.0f;
    copy = declared;
    EXPECT_EQ(copy.min, -1.0f);
    EXPECT_EQ(copy.max, 2.0f);
    EXPECT_EQ(copy.data, nullptr);
    EXPECT_FALSE(copy.present);
}

TEST(GridChannelProxy, AHeldGridIsDeletedOnceAfterItsCellsWereFreed) {
    const test::HeldGrids library;
    const int64_t blocksBefore = liveBlocks();
    Grid held = library.copyOf(test::makeGrid(Vec3i(2), test::uniform(1.0f)));
    // Leaves just the record, the one block that is counted next.
    held.data->freeCells();
    EXPECT_EQ(liveBlocks(), blocksBefore + 1);
    held.release();
    EXPECT_EQ(liveBlocks(), blocksBefore);
}

TEST(GridChannelProxy, AGridThatCannotBeAllocatedIsNotPresent) {
    test::failEachAllocation([](const test::HeapFault& fault) {
        GridChannelProxy<Color> grid;
        const bool isAllocated = grid.allocate({4, 4, 4});
        EXPECT_EQ(isAllocated, !fault.struck());
        EXPECT_EQ(grid.present, isAllocated);
    });
    Grid grid;
    // These sides multiply to 4, so the sign of each side has to be looked at.
    EXPECT_FALSE(grid.allocate({-2, -2, 1}));
    // The product is 2^64, which wraps to 0 in 64 bits.
    EXPECT_FALSE(grid.allocate({1 << 22, 1 << 21, 1 << 21}));
    EXPECT_TRUE(grid.allocate({5, 0, 5}));
}

TEST(GridChannelProxy, ThreadsShareOneRecord) {
    const Grid shared = test::makeGrid(Vec3i(2), test::uniform(1.0f));
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&] {
            // Each round raises and lowers the count; an update lost between threads would leave
            // it other than 1.
            for (int round = 0; round < 20000; ++round) Grid(shared).release();
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(shared.data->refCount, 1);
}

} // namespace

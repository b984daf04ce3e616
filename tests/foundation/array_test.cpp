/*
 * Checks the containers and ownership helpers against std::vector models, exact capacities and a
 * count of live elements. Tracked counts its instances, so a leak, a double destruction or a
 * missed constructor shows as a wrong number, and valuesOf turns any container into a vector for
 * comparison. HeapFault and failEachAllocation make allocations fail to test what survives. The
 * count is shared by all tests here, so each has to leave it at zero for the next.
 */
#include "foundation/ruxutils/delete_owned.h"
#include "foundation/ruxutils/grow_table.h"
#include "foundation/ruxutils/sync.h"
#include "foundation/zorutils/vocabulary.h"
#include "tests/support/heap_faults.h"
#include "tests/support/log_capture.h"
#include "tests/support/random.h"

#include <numeric>
#include <stdexcept>
#include <vector>

using RuxUtils::GrowTable;
using test::HeapFault;

namespace {

/// An element that counts its live copies.
struct Tracked : HeapObject {
    static inline int alive = 0;

    // The default of -1 makes elements that a container built by itself stand out. The conversion
    // from int is implicit so that tests can pass plain numbers.
    Tracked(int initial = -1) : value(initial) { ++alive; }
    // Delegating leaves the counting to one constructor. As the copy is declared, there is no
    // implicit move, so moving a Tracked copies it and is counted too.
    Tracked(const Tracked& other) : Tracked(other.value) {}
    Tracked& operator=(const Tracked&) = default;
    ~Tracked() { --alive; }
    operator int() const { return value; }

    int value;
};

template <typename Container>
std::vector<int> valuesOf(const Container& container) {
    return {container.begin(), container.end()};
}

ZorArray<int> arrayOf(const std::vector<int>& values) {
    ZorArray<int> array;
    EXPECT_TRUE(array.assign(values));
    return array;
}

/// Orders by the tens alone, so that the units show what became of equal elements.
struct ByTens : ZorArray<int> {
    explicit ByTens(const std::vector<int>& values) : ZorArray(arrayOf(values)) {}
    // 21 and 22 compare as equal here, so a sort may leave them either way round.
    bool greater(const int& a, const int& b) const override { return a / 10 > b / 10; }
};

TEST(ZorArray, FollowsAVectorThroughRandomOperations) {
    test::Random random;
    ZorArray<Tracked> array;
    std::vector<int> model;
    for (int step = 0; step < 3000; ++step) {
        // The position may equal the count, and n never reaches past the end, so inserting at the
        // end and empty ranges occur but invalid ones do not.
        const int at = random.below(array.count() + 1);
        const int n = random.below(array.count() - at + 1);
        switch (random.below(7)) {
        case 0:
            // Both branches of the conditional yield a temporary, so append gets a copy of the
            // element and not a reference into the array.
            ASSERT_TRUE(array.append(at < array.count() ? array[at] : Tracked(step)));
            model.push_back(at < std::ssize(model) ? model[at] : step);
            break;
        case 1:
            ASSERT_TRUE(array.insert(at, step));
            model.insert(model.begin() + at, step);
            break;
        case 2:
            array.remove(at, n);
            model.erase(model.begin() + at, model.begin() + at + n);
            break;
        case 3:
            ASSERT_TRUE(array.setSize(at + 5));
            model.resize(at + 5, -1);
            break;
        case 4:
            ASSERT_TRUE(array.setExactSize(at + 9, step));
            model.resize(at + 9, step);
            break;
        case 5:
            // The source lies in the array's own buffer, so a growth has to keep the old elements
            // until they are copied.
            ASSERT_TRUE(array.appendAll(array.span().subspan(at, n)));
            for (int i = 0; i < n; ++i) model.push_back(model[at + i]);
            break;
        default: array = ZorArray<Tracked>(array);
        }
        ASSERT_EQ(valuesOf(array), model);
        // Checked after every step, so the step that left or lost an element is the one that
        // fails.
        ASSERT_EQ(Tracked::alive, array.count());
    }
}

TEST(ZorArray, GrowsByAQuarterAndAtLeastEight) {
    ZorArray<int> array;
    std::vector<int> capacities;
    while (array.count() < 50) {
        const bool grows = array.count() == array.capacity();
        ASSERT_EQ(test::countAllocations([&] { ASSERT_TRUE(array.append(0)); }), grows);
        if (grows) capacities.push_back(array.capacity());
    }
    // A growth adds a quarter of the needed count, but at least 8. The first append needs 1 and
    // gets 1 + 8 = 9; with 36 full it needs 37 and gets 37 + 9 = 46, then 47 + 11 = 58.
    EXPECT_EQ(capacities, (std::vector{9, 18, 27, 36, 46, 58}));
    // A copy takes no reserve along.
    EXPECT_EQ(ZorArray<int>(array).capacity(), 50);

    // 1000 + 250 = 1250, so shrinking to 3 and growing to 1250 both stay in the same buffer.
    ASSERT_TRUE(array.setSize(1000) && array.setSize(3) && array.setSize(1250));
    EXPECT_EQ(array.capacity(), 1250);
    ASSERT_TRUE(array.setExactSize(1251));
    EXPECT_EQ(array.capacity(), 1251);
}

TEST(ZorArray, RemovesUnorderedWhenGapAndTailOverlap) {
    const std::tuple<int, int, std::vector<int>> cases[] = {
        {0, 2, {3, 4, 2}}, {2, 2, {0, 1, 4}}, {3, 2, {0, 1, 2}}, {0, 4, {4}}, {0, 5, {}}};
    // The gap is filled from the end. Removing two of five at 0 moves 3 and 4 to the front;
    // removing two at 2 leaves just the 4 behind the gap to move.
    for (const auto& [index, n, expected] : cases) {
        ZorArray<int> array = arrayOf({0, 1, 2, 3, 4});
        array.removeUnordered(index, n);
        EXPECT_EQ(valuesOf(array), expected);
    }
}

TEST(ZorArray, ZeroesFreshBuffersButNotReusedSlots) {
    ZeroedArray<Vec3i, uint64_t> array;
    // Slot 1 is dropped and taken again in the same buffer, so it keeps its 7. The growth to 500
    // carries it over, and the slots behind it are zero.
    ASSERT_TRUE(array.setExactSize(2, Vec3i(7)) && array.setSize(1) && array.setSize(2) &&
                array.setSize(500));
    EXPECT_EQ(array[1].z, 7);
    EXPECT_TRUE(std::all_of(array.begin() + 2, array.end(), [](Vec3i v) { return v.x == 0 && v.z == 0; }));
}

TEST(ZorArray, RefusesANegativeSizeAndKeepsItsElements) {
    const test::LogCapture log;
    ZorArray<int> array = arrayOf({1, 2});
    EXPECT_FALSE(array.setSize(-1));
    EXPECT_EQ(valuesOf(array), (std::vector{1, 2}));
    EXPECT_EQ(log.text(), "[ERROR] ZorArray setSize() with a negative newsz!\n");
}

TEST(ZorArray, SizesThatOverflowFail) {
    LargeArray<float> floats;
    // (2^62 + 1) * 4 bytes wraps round to 4, a size the heap would gladly give.
    EXPECT_FALSE(floats.setExactSize((int64_t(1) << 62) + 1));
    EXPECT_FALSE(floats.setSize(INT64_MAX));

    ZorArray<char> bytes;
    const HeapFault fault(0);
    // With its quarter this makes 1717986919 + 429496729 = 2^31, one more than an int can hold.
    // The fault keeps the outcome independent of the machine's memory.
    EXPECT_FALSE(bytes.setSize(1'717'986'919));
}

TEST(ZorArray, AFailedGrowthEmptiesItAndLeaksNothing) {
    test::failEachAllocation([](const HeapFault& fault) {
        ZorArray<ZorArray<Tracked>> rows;
        for (int i = 0; i < 20 && !fault.struck(); ++i) {
            ZorArray<Tracked> row;
            // Only a failed append gets past this line. By then the outer array must have given up
            // its buffer and all rows in it.
            if (!row.setSize(3) || rows.append(std::move(row))) continue;
            EXPECT_TRUE(rows.empty() && rows.capacity() == 0 && !rows.data());
        }
        EXPECT_EQ(Tracked::alive, 3 * rows.count());
    });
}

TEST(ZorArray, TheKeepingGrowthsLoseNothingWhenTheyFail) {
    ZorArray<int> array = arrayOf({1, 2, 3});
    {
        // The braces end the fault before the last append, which needs memory again. Reserving 3
        // succeeds even under the fault because the room is already there.
        const HeapFault fault(0, HeapFault::allOthers);
        EXPECT_TRUE(array.reserveOrKeep(3));
        EXPECT_FALSE(array.reserveOrKeep(4));
        EXPECT_FALSE(array.resizeOrKeep(4));
        EXPECT_FALSE(array.appendOrKeep(4));
    }
    EXPECT_TRUE(array.appendOrKeep(4));
    EXPECT_EQ(valuesOf(array), (std::vector{1, 2, 3, 4}));
}

TEST(ZorArray, HoldsLocks) {
    LargeArray<RuxUtils::CriticalSection> locks;
    ASSERT_TRUE(locks.recreate(2) && locks.recreate(40));
    EXPECT_EQ(locks.count(), 40);
    for (RuxUtils::CriticalSection& lock : locks) const RuxUtils::CriticalSectionLock hold(lock);
}

TEST(ZorArray, SortsAlikeWithAndWithoutScratchMemory) {
    test::Random random;
    for (const int count : {0, 1, 6, 7, 13, 500}) {
        std::vector<int> values(count);
        for (int& value : values) value = random.below(300);
        ByTens sorted(values);
        // Both lists are built before the fault, which is meant for the sort's scratch memory
        // alone.
        ByTens sortedInPlace(values);
        sorted.sort();
        const HeapFault fault(0);
        sortedInPlace.sort();
        EXPECT_TRUE(std::ranges::is_sorted(sorted, {}, [](int value) { return value / 10; }));
        EXPECT_TRUE(std::ranges::is_permutation(sorted, values));
        // Values below 300 share 30 tens, so 500 of them hold many ties, and both ways must order
        // these alike.
        EXPECT_EQ(valuesOf(sortedInPlace), valuesOf(sorted));
    }
}

TEST(ZorArray, SortKeepsItsOrderOfEqualElementsAndStaysInItsRange) {
    // A count of 0 sorts from the start to the end of the list. The order of ties is pinned as it
    // is: 21 and 22 swap in the first case, while the second keeps 11 before 12.
    const std::tuple<std::vector<int>, int, int, std::vector<int>> cases[] = {
        {{21, 22, 10}, 0, 0, {10, 22, 21}},
        {{11, 21, 31, 41, 12, 22, 32}, 0, 0, {11, 12, 21, 22, 31, 32, 41}},
        {{50, 40, 30, 20}, 1, 2, {50, 30, 40, 20}},
        {{50, 40, 30, 20}, 2, 0, {50, 40, 20, 30}}};
    for (const auto& [values, start, n, expected] : cases) {
        ByTens list(values);
        list.sort(start, n);
        EXPECT_EQ(valuesOf(list), expected);
    }
}

TEST(NewArray, OwnsItsElementsAndFailsSilentlyWithoutMemory) {
    const test::LogCapture log;
    OwnedArray<Tracked> array;
    // The second allocation replaces the first, so three elements live and not eight.
    ASSERT_TRUE(array.allocate(5) && array.allocate(3));
    EXPECT_EQ(valuesOf(array), (std::vector{-1, -1, -1}));
    EXPECT_EQ(Tracked::alive, 3);
    EXPECT_FALSE(array.allocate(SIZE_MAX / sizeof(Tracked) + 2));
    EXPECT_EQ(Tracked::alive, 0);
    EXPECT_EQ(log.text(), "");
}

TEST(NewArray, PlacesElementsThatFillACacheLineEachOnALine) {
    struct alignas(64) Line : Tracked {};
    test::Random random;
    const int64_t blocks = standin::memory::liveBlocks();
    std::vector<OwnedArray<Line>> arrays(40);
    std::vector<OwnedArray<char>> between(arrays.size());
    for (size_t i = 0; i < arrays.size(); ++i) {
        // Blocks of odd sizes in between move the heap's next block from line to line.
        ASSERT_TRUE(between[i].allocate(1 + random.below(100)) && arrays[i].allocate(1 + random.below(9)));
        for (const Line& line : arrays[i]) ASSERT_EQ(reinterpret_cast<uintptr_t>(&line) % 64, 0u) << i;
    }
    EXPECT_EQ(Tracked::alive, std::transform_reduce(arrays.begin(), arrays.end(), 0, std::plus(),
                                                    [](const auto& array) { return int(array.count()); }));
    arrays.clear();
    between.clear();
    EXPECT_EQ(Tracked::alive, 0);
    EXPECT_EQ(standin::memory::liveBlocks(), blocks);

    // So many lines that their bytes would wrap round to a single line's.
    struct alignas(64) Bare {
        char bytes[64];
    };
    Bare* bare = nullptr;
    // On a 64-bit machine the count is 2^58 + 1, and 64 times that is 2^64 + 64.
    EXPECT_FALSE(newArray(bare, SIZE_MAX / sizeof(Bare) + 2));
    EXPECT_EQ(bare, nullptr);
}

TEST(NewArray, UnwindsAndLogsAThrowingConstructor) {
    struct Fragile : Tracked {
        Fragile() {
            // The base has already counted this element, so the third one throws. Its base and the
            // two finished elements must be destroyed, which brings the count back to 0.
            if (alive == 3) throw std::runtime_error("third");
        }
    };
    const test::LogCapture log;
    const int64_t blocks = standin::memory::liveBlocks();
    Fragile* elements = nullptr;
    EXPECT_FALSE(newArray(elements, 5));
    EXPECT_EQ(elements, nullptr);
    EXPECT_EQ(Tracked::alive, 0);
    EXPECT_EQ(standin::memory::liveBlocks(), blocks);
    EXPECT_EQ(log.text(), "[ERROR] newArray failed to allocate 5\n");
}

TEST(DeleteOwned, DeletesOnce) {
    Tracked* owned = new Tracked;
    deleteOwned(owned);
    // The first call has to clear the pointer; otherwise this one would delete again and the count
    // would fall to -1.
    deleteOwned(owned);
    EXPECT_EQ(Tracked::alive, 0);
}

TEST(GrowTable, GrowsByItsStepOrByDoubling) {
    // The columns are step, old capacity, count and expected capacity. Step 5 goes to the next
    // multiple above the count, so 10 gives 15; step 0 doubles 3 to 6 to 12; step -1 takes exactly
    // the count.
    const std::array<int, 4> cases[] = {
        {5, 0, 10, 15}, {5, 0, 12, 15}, {0, 3, 10, 12}, {-1, 0, 7, 7}, {5, 9, 2, 9}};
    for (const auto [step, oldCapacity, count, capacity] : cases) {
        GrowTable<int> table(step);
        ASSERT_TRUE(table.setExactCount(oldCapacity) && table.setCount(count));
        EXPECT_EQ(table.capacity(), capacity);
        EXPECT_EQ(valuesOf(table), std::vector<int>(count, 0));
    }
}

TEST(GrowTable, AFailedGrowthChangesNothing) {
    test::failEachAllocation([](const HeapFault&) {
        GrowTable<Tracked> table;
        std::vector<int> model;
        for (int i = 0; i < 20; ++i)
            if (table.append(i)) model.push_back(i);
        EXPECT_FALSE(table.setCount(-1));
        EXPECT_EQ(valuesOf(table), model);

        const GrowTable<Tracked> copy = table;
        table.clear();
        // The copy allocates as well and may be the one that fails, in which case it is empty.
        EXPECT_TRUE(copy.empty() || valuesOf(copy) == model);
        // A table keeps elements alive for its whole capacity, not just its count, and clear must
        // have destroyed those of the original.
        EXPECT_EQ(Tracked::alive, copy.capacity());
    });
}

} // namespace

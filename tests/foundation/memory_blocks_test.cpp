/*
 * Exercises the raw aligned blocks, the block sequence built for stable element addresses, and the
 * pool that lends objects, each also under failing allocations. The tests compare addresses, byte
 * counts and live objects, so they pin down block sizes and reuse as well as results.
 */
#include "foundation/ruxutils/aligned_memory.h"
#include "foundation/ruxutils/element_pool.h"
#include "foundation/ruxutils/exception_msg.h"
#include "tests/support/heap_faults.h"

#include <cstring>
#include <set>
#include <vector>

namespace {

using namespace RuxUtils;

TEST(AlignedMalloc, AlignsEveryBlockAndReportsFailure) {
    test::failEachAllocation([](const test::HeapFault& fault) {
        std::vector<void*> blocks;
        for (size_t bytes = 0; bytes < 200 && !fault.struck(); bytes += 16) {
            blocks.push_back(alignedMalloc(bytes));
            ASSERT_EQ(blocks.back() == nullptr, fault.struck());
            EXPECT_EQ(reinterpret_cast<uintptr_t>(blocks.back()) % 128, 0u);
            if (blocks.back()) std::memset(blocks.back(), 0xFF, bytes);
        }
        for (void* block : blocks) alignedFree(block);
    });
    // Padding such a size would wrap round: adding 16 to SIZE_MAX - 8 gives 7.
    EXPECT_EQ(alignedMalloc(SIZE_MAX - 8), nullptr);
}

TEST(BlockSequence, KeepsElementsInPlaceAndInOrderAndReusesItsBlocks) {
    SequenceST<int, 10> sequence;
    // Addresses are compared instead of values, so an element that moved would show up.
    std::vector<int*> appended;
    const auto fill = [&] {
        for (const int n : {4, 6, 1, 25, 3}) {
            int* first = sequence.append(n);
            for (int i = 0; i < n; ++i) appended.push_back(first + i);
        }
    };
    fill();
    std::vector<int*> visited;
    sequence.forEach([&](int& element) { visited.push_back(&element); });
    EXPECT_EQ(visited, appended);
    EXPECT_EQ(sequence.count(), 39);
    // 4 and 6 fill the first block of 10, 1 opens a second, 25 gets a block of its own size, and 3
    // opens a fourth.
    EXPECT_EQ(sequence.byteCount(), (10 + 10 + 25 + 10) * sizeof(int) + 4 * 32);

    sequence.clear();
    EXPECT_EQ(test::countAllocations([&] { sequence.append(25), sequence.append(10); }), 0);
    EXPECT_EQ(sequence.count(), 35);
}

TEST(BlockSequence, ThrowsWhenABlockCannotBeHad) {
    test::failEachAllocation([](const test::HeapFault& fault) {
        SequenceST<int, 2> sequence;
        // Goes up only after append returns, so on a throw it is the number of elements that the
        // sequence must still report.
        int appended = 0;
        try {
            for (; appended < 5; ++appended) sequence.append();
            EXPECT_FALSE(fault.struck());
        } catch (const ExceptionMsg& error) {
            EXPECT_STREQ(error.what(), "[SequenceDetail::Block] Could not allocate memory");
        }
        EXPECT_EQ(sequence.count(), appended);
    });
}

struct Counted {
    Counted() { ++alive; }
    ~Counted() { --alive; }
    static inline int alive = 0;
};

TEST(ElementPool, LendsDistinctObjectsAndTheLastReturnedOneFirst) {
    {
        ElementPool<Counted> pool;
        std::set<Counted*> lent;
        for (int i = 0; i < 11; ++i) lent.insert(pool.take());
        EXPECT_EQ(lent.size(), 11u);
        // Eleven objects lent but twenty alive: the pool constructs them in tens.
        EXPECT_EQ(Counted::alive, 20);

        for (Counted* object : lent) pool.giveBack(object);
        // The set iterates by ascending address, so its last element was given back last.
        EXPECT_EQ(pool.take(), *lent.rbegin());
        EXPECT_EQ(pool.lentCount(), 1);

        const test::HeapFault fault(0, test::HeapFault::allOthers);
        while (pool.take()) {
        }
        // The one lent before and the 19 idle objects; take gives null once a new block is
        // refused.
        EXPECT_EQ(pool.lentCount(), 20);
    }
    // The pool destroys its objects even though all 20 were still lent.
    EXPECT_EQ(Counted::alive, 0);
}

} // namespace

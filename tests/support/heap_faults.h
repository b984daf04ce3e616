#pragma once

#include "standin/renderer/memory.h"

#include <gtest/gtest.h>

namespace test {

/// While it lives, the renderer's heap grants `granted` allocations and refuses the next `refused`.
class HeapFault {
public:
    static constexpr int64_t allOthers = INT64_MAX;

    explicit HeapFault(int64_t granted, int64_t refused = 1) {
        standin::memory::refuseAfter(granted, refused);
    }
    HeapFault(const HeapFault&) = delete;
    ~HeapFault() { standin::memory::stopRefusing(); }

    /// Whether an allocation has been refused yet.
    bool struck() const { return standin::memory::refusals() > refusalsBefore; }

private:
    const int64_t refusalsBefore = standin::memory::refusals();
};

/// Runs `scenario(const HeapFault&)` with its first allocation refused, then its second, and so on, until
/// it runs through untouched. No run may leave a block behind.
template <typename Scenario>
void failEachAllocation(Scenario scenario) {
    for (int64_t granted = 0; !testing::Test::HasFailure(); ++granted) {
        SCOPED_TRACE(testing::Message() << "allocation " << granted << " refused");
        const int64_t blocksBefore = standin::memory::liveBlocks();
        const HeapFault fault(granted);
        scenario(fault);
        EXPECT_EQ(standin::memory::liveBlocks(), blocksBefore) << "blocks leaked";
        if (!fault.struck()) return;
    }
}

/// How many allocations `action` asks of the renderer's heap.
template <typename Action>
int64_t countAllocations(Action action) {
    const int64_t before = standin::memory::requests();
    action();
    return standin::memory::requests() - before;
}

} // namespace test

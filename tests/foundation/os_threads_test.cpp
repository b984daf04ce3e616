/*
 * Tests clocks, events, locks, threads and processor nodes with real threads and short sleeps.
 * Timing bounds are loose so that a busy machine passes, and a lost signal shows as a test that
 * hangs. Threads work on locals of the test, so they are joined before those are read or
 * destroyed.
 */
#include "foundation/os/clock.h"
#include "foundation/os/cpu_topology.h"
#include "foundation/os/thread.h"
#include "foundation/os/thread_local_slot.h"
#include "foundation/ruxutils/sync.h"
#include "tests/foundation/machine_processors.h"

#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace {

using os::Event;

TEST(Clock, BothClocksMeasureASleep) {
    const int64_t counter = os::performanceCounter();
    const uint32_t tick = os::tickCount();
    os::sleep(60);
    const double seconds = double(os::performanceCounter() - counter) / double(os::performanceFrequency());
    // The unsigned difference stays right when the tick count wraps during the sleep.
    const uint32_t milliseconds = os::tickCount() - tick;
    EXPECT_GT(seconds, 0.04);
    EXPECT_LT(seconds, 30.0);
    // Half the sleep, because tick counts can advance in steps of many milliseconds.
    EXPECT_GE(milliseconds, 30u);
    EXPECT_LT(milliseconds, 30000u);
}

TEST(Event, AutomaticLetsOneWaitThroughAndManualAllUntilReset) {
    Event automatic, manual(Event::Reset::manual);
    EXPECT_FALSE(automatic.wait(0));
    EXPECT_FALSE(manual.wait(5));
    automatic.set();
    // Setting an automatic event that is already set adds nothing: one wait passes and the next
    // times out.
    automatic.set();
    manual.set();
    EXPECT_TRUE(automatic.wait(0));
    EXPECT_FALSE(automatic.waitUnlessMessage(5));
    EXPECT_TRUE(manual.wait(0));
    EXPECT_TRUE(manual.waitUnlessMessage(5));
    manual.reset();
    EXPECT_FALSE(manual.wait(0));
}

TEST(Event, WaitingForEitherTakesOnlyOneSignal) {
    Event first, second;
    second.set();
    first.set();
    // The argument order decides, not the order of signalling, and the signal of the second must
    // survive for the next call.
    EXPECT_EQ(&Event::waitForEither(first, second), &first);
    EXPECT_EQ(&Event::waitForEither(first, second), &second);

    const std::jthread setter([&] {
        os::sleep(10);
        second.set();
    });
    EXPECT_EQ(&Event::waitForEither(first, second), &second);
    // Each signal was used up by the wait that returned its event.
    EXPECT_FALSE(first.wait(0) || second.wait(0));
}

// Each reply is destroyed soon after its wait succeeds, perhaps while the responder is still
// returning from set. So set may not touch the event once a waiter can get through.
TEST(Event, NoSignalIsLostToATimeOutAndTheWokenThreadMayDestroyIt) {
    constexpr int rounds = 300;
    std::unique_ptr<Event> reply;
    Event request;
    // Declared last, so it is joined before the events it uses are destroyed.
    const std::jthread responder([&] {
        for (int round = 0; round < rounds; ++round) {
            request.wait();
            // The delay of a millisecond brings some signals close to the moment when the
            // one-millisecond waits below run out. A time-out that swallowed a signal would leave
            // the loop below waiting for good.
            if (round % 3 == 0) os::sleep(1);
            reply->set();
        }
    });
    for (int round = 0; round < rounds; ++round) {
        // The new reply must be in place before the request is set, since the responder then uses
        // the pointer.
        reply = std::make_unique<Event>();
        request.set();
        while (!reply->wait(round % 2)) std::this_thread::yield();
    }
}

TEST(CriticalSection, IsRecursiveAndExcludesOtherThreads) {
    RuxUtils::CriticalSection section{RuxUtils::CriticalSection::spinning};
    RuxUtils::InterlockedCounter unguarded;
    int guarded = 0;
    const auto count = [&] {
        for (int i = 0; i < 20000; ++i) {
            // Counted outside the section, so nothing but the counter itself protects it.
            unguarded.increment();
            const RuxUtils::CriticalSectionLock outer(section);
            { const RuxUtils::CriticalSectionLock inner(section); }
            // A plain int: without exclusion, increments would get lost and the total fall short
            // of 3 * 20000.
            ++guarded;
        }
    };
    { const std::jthread threads[] = {std::jthread(count), std::jthread(count), std::jthread(count)}; }
    EXPECT_EQ(guarded, 60000);
    EXPECT_EQ(unguarded.get(), 60000);
}

TEST(Thread, HasItsOwnIdAndSlotValueAndTheStackItAskedFor) {
    struct Seen {
        os::ThreadLocalSlot slot;
        // Starts as non-null, so a null afterwards can come only from the new thread's empty slot.
        void* firstValue = this;
        uint32_t id = 0;
    } seen;
    seen.slot.set(&seen);

    const auto body = [](void* argument) {
        // More than the default stack of either system.
        volatile char frame[12 << 20];
        // Touches the frame from its high end down, the way a stack grows, since Windows extends a
        // stack page by page.
        for (size_t i = sizeof frame; i > 0; i -= 1024) frame[i - 1] = 1;
        Seen& result = *static_cast<Seen*>(argument);
        // Linux takes no more than 15 characters, and a longer name must do no harm.
        os::setThreadName("a name longer than some systems allow");
        result.id = os::currentThreadId();
        result.firstValue = result.slot.get();
        // Clears the value of this thread alone; the main thread checks below that its own is
        // still there.
        result.slot.set(nullptr);
    };
    os::Thread thread;
    ASSERT_TRUE(thread.start(body, &seen, 16 << 20));
    thread.join();

    EXPECT_NE(seen.id, 0u);
    EXPECT_NE(seen.id, os::currentThreadId());
    EXPECT_EQ(seen.firstValue, nullptr);
    EXPECT_EQ(seen.slot.get(), &seen);
}

TEST(Thread, ReportsAStackThatCannotBeHad) {
    os::Thread thread;
    // 2^60 bytes exceed any address space a process gets, so start must fail and leave no handle
    // behind.
    EXPECT_FALSE(thread.start([](void*) {}, nullptr, size_t{1} << 60));
    EXPECT_EQ(thread.nativeHandle(), 0u);
}

TEST(CpuTopology, NodesHoldNoMoreProcessorsThanExist) {
    const os::CpuTopology& machine = os::CpuTopology::system();
    // These hold under any mask: the nodes of all groups may show the whole machine, those of the own group
    // only what the process may use there.
    const std::pair<os::GroupReach, int> reachesAndBounds[] = {
        {os::GroupReach::allGroups, test::machineProcessorCount()},
        {os::GroupReach::ownGroup, machine.processorCount()}};
    for (const auto& [reach, bound] : reachesAndBounds) {
        // With an empty span the call just returns the number of nodes; the second call fills them
        // in.
        std::vector<os::ProcessorSet> nodes(size_t(machine.numaNodes(reach, {})));
        ASSERT_EQ(machine.numaNodes(reach, nodes), int(nodes.size()));
        int inNodes = 0;
        for (const os::ProcessorSet& node : nodes) inNodes += std::popcount(node.mask);
        // A system need not describe its nodes at all.
        if (!nodes.empty()) {
            EXPECT_GE(inNodes, 1);
            EXPECT_LE(inNodes, bound) << (reach == os::GroupReach::allGroups ? "all groups" : "own group");
        }
    }
    EXPECT_GE(machine.processorCount(), 1);
}

} // namespace

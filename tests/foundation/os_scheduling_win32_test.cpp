/*
 * Checks through Win32 calls that thread priority, pinning, message waits and environment lookups
 * reach the system itself. The message test works on the queue of the thread that runs it, so its
 * order of peeks, posts and dispatches matters.
 */
#include "foundation/os/cpu_topology.h"
#include "foundation/os/environment.h"
#include "foundation/os/event.h"
#include "foundation/os/message_pump.h"
#include "tests/foundation/machine_processors.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <bit>

int test::machineProcessorCount() {
    return static_cast<int>(GetActiveProcessorCount(ALL_PROCESSOR_GROUPS));
}

namespace {

TEST(Scheduling, PriorityAndPinningReachTheSystemAndCanBeUndone) {
    os::Event finish;
    os::Thread thread;
    ASSERT_TRUE(thread.start([](void* event) { static_cast<os::Event*>(event)->wait(); }, &finish));
    const auto handle = HANDLE(thread.nativeHandle());
    const auto allowedProcessors = [&] {
        GROUP_AFFINITY affinity{};
        GetThreadGroupAffinity(handle, &affinity);
        return affinity.Mask;
    };

    thread.setPriority(os::ThreadPriority::idle);
    // These are the values of THREAD_PRIORITY_IDLE and, below, THREAD_PRIORITY_BELOW_NORMAL.
    EXPECT_EQ(GetThreadPriority(handle), -15);
    thread.setPriority(os::ThreadPriority::belowNormal);
    EXPECT_EQ(GetThreadPriority(handle), -1);

    const uint64_t all = allowedProcessors();
    // The highest processor of the present mask, so it is one the thread may use: 0b1111 gives
    // 0b1000.
    const uint64_t one = std::bit_floor(all);
    for (const os::GroupReach reach : {os::GroupReach::allGroups, os::GroupReach::ownGroup}) {
        os::CpuTopology::system().pin(thread, {.mask = one}, reach);
        EXPECT_EQ(allowedProcessors(), one);
        os::CpuTopology::system().unpin(thread);
        EXPECT_EQ(allowedProcessors(), all);
    }
    finish.set();
}

TEST(MessagePump, AMessageEndsAWaitAndMessagesAreTakenOneAtATime) {
    MSG message;
    const auto hasMessage = [&] { return PeekMessageA(&message, nullptr, WM_APP, WM_APP, PM_NOREMOVE); };
    // This peek also gives the thread its message queue; without one the posts below would fail.
    ASSERT_FALSE(hasMessage());
    PostThreadMessageA(GetCurrentThreadId(), WM_APP, 1, 0);
    PostThreadMessageA(GetCurrentThreadId(), WM_APP, 2, 0);

    os::Event never;
    // Nobody sets the event, so a wait that ignored messages would last over 24 days.
    EXPECT_FALSE(never.waitUnlessMessage(INT_MAX));
    os::dispatchOneMessage();
    ASSERT_TRUE(hasMessage());
    // The first dispatch took the message numbered 1 and must have left this one.
    EXPECT_EQ(message.wParam, 2u);
    os::dispatchOneMessage();
    EXPECT_FALSE(hasMessage());
}

TEST(Environment, SeesWhatWasSetWithoutOurCRuntime) {
    char value[8];
    EXPECT_FALSE(os::getEnvironment("ZORVANE_LATE", value));
    // Set past the C runtime, whose own copy of the environment does not learn of it.
    ASSERT_TRUE(SetEnvironmentVariableW(L"ZORVANE_LATE", L"6"));
    ASSERT_TRUE(os::getEnvironment("ZORVANE_LATE", value));
    EXPECT_STREQ(value, "6");
    SetEnvironmentVariableW(L"ZORVANE_LATE", nullptr);
}

} // namespace

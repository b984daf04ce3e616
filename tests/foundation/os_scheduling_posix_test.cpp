/*
 * Reads a thread's policy and processor mask back through pthread calls to see whether os::Thread
 * and CpuTopology really changed them. The thread under test just waits on an event, so it stays
 * alive until the checks are done.
 */
#include "foundation/os/cpu_topology.h"
#include "foundation/os/event.h"
#include "tests/foundation/machine_processors.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

int test::machineProcessorCount() {
    return static_cast<int>(sysconf(_SC_NPROCESSORS_CONF));
}

namespace {

TEST(Scheduling, PriorityAndPinningReachTheSystemAndCanBeUndone) {
    // Declared before the thread so that it is destroyed after it.
    os::Event finish;
    os::Thread thread;
    ASSERT_TRUE(thread.start([](void* event) { static_cast<os::Event*>(event)->wait(); }, &finish));
    const auto policy = [&] {
        int value = -1;
        sched_param parameters;
        pthread_getschedparam(thread.nativeHandle(), &value, &parameters);
        return value;
    };
    const auto allowedProcessors = [&] {
        cpu_set_t allowed{};
        pthread_getaffinity_np(thread.nativeHandle(), sizeof allowed, &allowed);
        return CPU_COUNT(&allowed);
    };

    thread.setPriority(os::ThreadPriority::belowNormal);
    EXPECT_EQ(policy(), SCHED_BATCH);
    thread.setPriority(os::ThreadPriority::normal);
    EXPECT_EQ(policy(), SCHED_OTHER);

    os::CpuTopology& machine = os::CpuTopology::system();
    // A processor this thread runs on is surely allowed; processor 0 might not be.
    const int processor = sched_getcpu();
    // Groups hold 64 processors: number 70 would be bit 6 of group 1.
    machine.pin(thread, {uint16_t(processor / 64), uint64_t{1} << processor % 64}, os::GroupReach::allGroups);
    EXPECT_EQ(allowedProcessors(), 1);
    machine.unpin(thread);
    EXPECT_EQ(allowedProcessors(), machine.processorCount());
    finish.set();
}

} // namespace

/*
 * Runs the thread manager with real workers and checks dispatching, progress, abort, termination
 * and the memory records kept for each thread. Task and Procedure are the two kinds of work handed
 * over: a task is started and then awaited through its event, while run() returns after every
 * index is done. Processor placement is checked against a made-up machine, with environment
 * variables set for the length of a scope. Many tests rely on destruction order, because the
 * manager's destructor waits for its workers and releases their records.
 */
#include "foundation/os/clock.h"
#include "foundation/os/environment.h"
#include "foundation/ruxutils/win_thread_manager.h"
#include "standin/renderer/memory_tags.h"
#include "tests/support/debug_capture.h"
#include "tests/support/heap_faults.h"
#include "tests/support/recording_progress.h"
#include "tests/support/rendezvous.h"

#include <bit>
#include <functional>
#include <thread>

// A killed thread leaves poisoned frames behind, which the address sanitizer would trip over itself while
// it takes down that thread's signal stack.
extern "C" const char* __asan_default_options() {
    return "use_sigaltstack=0";
}

namespace {

using namespace RuxUtils;
using os::GroupReach;
namespace memory = standin::memory;

// A single piece of work. The event is set after the body returns, so whoever waits for it sees
// all the body's effects, and the task must stay alive until then.
struct Task final : ThreadProcedure {
    explicit Task(std::function<void(int64_t)> work, const char* taskName = nullptr)
        : body(std::move(work)), name(taskName) {}
    void run(int64_t argument) override {
        body(argument);
        finished.set();
    }
    const char* getName() const override { return name; }

    std::function<void(int64_t)> body;
    const char* name;
    Event finished;
};

// Work that several workers run at once, each with its own index, hence the atomic counters. calls
// is not reset between runs, so a reused object adds them up.
struct Procedure final : MultiThreadProcedure {
    using Body = std::function<void(InterlockedCounter& abort, InterlockedCounter& progress, int index)>;

    explicit Procedure(Body work = {}) : body(std::move(work)) {}
    void run(InterlockedCounter* abort, InterlockedCounter* progress, int index, int count) override {
        if (body) body(*abort, *progress, index);
        lastCount = count;
        ++calls;
    }

    Body body;
    std::atomic<int> calls = 0, lastCount = 0;
};

/// Two nodes of four processors with an empty one between them; seen from one group, two of two.
struct FakeMachine final : os::CpuTopology {
    // Differs from the eight processors in the nodes, so a result of 3 shows that the nodes were
    // not used.
    int processorCount() const override { return 3; }
    int numaNodes(GroupReach reach, std::span<os::ProcessorSet> out) const override {
        const auto& nodes = reach == GroupReach::allGroups ? allGroups : ownGroup;
        // Copies no more than out can hold but returns the full number of nodes, which may be
        // larger than out.
        std::copy_n(nodes.begin(), std::min(nodes.size(), out.size()), out.begin());
        return int(nodes.size());
    }
    void pin(os::Thread&, os::ProcessorSet processors, GroupReach) override {
        // Turns the lowest processor of the mask into a node digit: 0x0F and 0x03 give 0, 0xF0 and
        // 0x30 give 1.
        pins += std::to_string(std::countr_zero(processors.mask) / 4);
    }
    void unpin(os::Thread&) override { pins += '*'; }

    std::vector<os::ProcessorSet> allGroups = {{0, 0x0F}, {0, 0}, {1, 0xF0}};
    std::vector<os::ProcessorSet> ownGroup = {{0, 0x03}, {0, 0x30}};
    /// The node of each pinned thread in turn, and a star for each that was set free.
    std::string pins;
};

// Sets an environment variable for a scope and passes null for it at the end. Only the pointer to
// the name is kept, so the name must outlive the object.
class Setting {
public:
    Setting(const char* variable, const char* value) : name(variable) { os::setEnvironment(name, value); }
    ~Setting() { os::setEnvironment(name, nullptr); }

private:
    const char* name;
};

using Manager = std::unique_ptr<ThreadManager>;

TEST(ThreadManager, RunsEveryIndexAtOnceAndReusesItsWorkers) {
    const Manager manager(newWinThreadManager());
    std::vector<uint32_t> firstIds;
    for (int round = 0; round < 20; ++round) {
        std::vector<uint32_t> ids(12);
        test::Rendezvous together(12);
        Procedure procedure([&](auto&, auto&, int index) {
            // Nobody passes until all twelve have arrived, so the run can finish only if twelve
            // threads are at work together.
            together.arriveAndWait();
            EXPECT_EQ(manager->getThreadIndex(), index);
            ids[size_t(index)] = os::currentThreadId();
        });
        EXPECT_EQ(manager->run(12, &procedure, nullptr, 0), 0);
        EXPECT_EQ(procedure.lastCount, 12);
        if (round == 0) firstIds = ids;
        // Equal ids at equal positions mean that each index is served by the same thread in every
        // round.
        EXPECT_EQ(ids, firstIds);
    }
    EXPECT_EQ(manager->getThreadIndex(), ThreadManager::notAWorker);

    Procedure counted;
    // A count of 0 stands for the default number of threads.
    manager->run(0, &counted, nullptr, 0);
    EXPECT_EQ(counted.calls, getDefaultThreadCount());
}

TEST(ThreadManager, ATaskMayWaitForAnotherAndRunsWithoutDenormals) {
    Manager manager(newWinThreadManager());
    manager->setPriority(os::ThreadPriority{99});
    Task child([&](int64_t argument) {
        // The argument would become 0 if it were cut to 32 bits on its way.
        EXPECT_EQ(argument, int64_t{1} << 40);
        EXPECT_EQ(manager->getThreadIndex(), 7);
        // A quarter of the smallest normal float is denormal, so it must be flushed to zero. The
        // volatile makes the division happen at run time, under the worker's settings.
        const volatile float smallest = std::numeric_limits<float>::min();
        EXPECT_EQ(std::bit_cast<uint32_t>(smallest / 4), 0u);
    });
    Task parent([&](int64_t) {
        manager->setPriority(os::ThreadPriority::normal);
        // Dispatching from inside a task and then waiting would deadlock if the manager held a
        // lock while a task runs or gave the child to the parent's thread.
        EXPECT_EQ(manager->runTaskOnThread(&child, int64_t{1} << 40, 7), 0);
        child.finished.wait();
    });
    EXPECT_EQ(manager->runTask(&parent, 0), 0);
    parent.finished.wait();
}

TEST(ThreadManager, SeveralThreadsMayDispatchAtOnce) {
    const Manager manager(newWinThreadManager());
    const auto dispatch = [&] {
        for (int round = 0; round < 50; ++round) {
            Procedure procedure;
            Task task([](int64_t) {});
            manager->runTask(&task, 0);
            manager->run(3, &procedure, nullptr, 0);
            EXPECT_EQ(procedure.calls, 3);
            // The task lives on this stack, so the round must not end before the worker is done
            // with it.
            task.finished.wait();
        }
    };
    const std::jthread first(dispatch), second(dispatch);
    // Stops workers while both dispatchers are busy, yet no task or call may get lost. The
    // dispatchers are joined before the manager goes, being declared after it.
    for (int round = 0; round < 5; ++round) manager->terminateThreads(0);
}

TEST(ThreadManager, ReportsProgressAndPassesAnAbortOn) {
    const Manager manager(newWinThreadManager());
    test::RecordingProgress callback;
    Procedure procedure([&](InterlockedCounter& abort, InterlockedCounter& progress, int index) {
        progress.set(index + 1);
        // The workers' own counters add up to 1 + 2 + 3 = 6 and the shared one to 300. The
        // callback must therefore see 306 before it asks for an abort.
        procedure.progressCounter.add(100);
        while (abort.get() == 0) {
            if (callback.progress == 306) callback.aborted = 5;
            os::sleep(1);
        }
    });
    // The callback's abort value reaches the workers through their abort counter, which ends their
    // loops, and comes back as the result.
    EXPECT_EQ(manager->run(3, &procedure, &callback, 1), 5);
    const std::vector<test::RecordingProgress::Message> expected = {
        {MessageLevel{30000}, "Setting up 3 thread(s)\n"}, {MessageLevel{30000}, "Threads completed\n"}};
    EXPECT_EQ(callback.messages, expected);
    EXPECT_EQ(callback.threadRunsBegun, 1);
    EXPECT_EQ(callback.threadRunsEnded, 1);
    EXPECT_GT(callback.updates, 1);
}

TEST(ThreadManager, RunsAllOfAProcedureOrNoneWhenMemoryRunsOut) {
    test::failEachAllocation([](const test::HeapFault& fault) {
        const Manager manager(newWinThreadManager());
        if (!manager) return;
        Procedure procedure;
        const int result = manager->run(3, &procedure, nullptr, 0);
        // Even if only one of the three workers can't be had, no index may run.
        EXPECT_EQ(procedure.calls, result == ThreadManager::noWorker ? 0 : 3);
        if (!fault.struck()) return;
        // The manager must have recovered from the failure and complete the same run now.
        EXPECT_EQ(manager->run(3, &procedure, nullptr, 0), 0);
    });
    EXPECT_EQ(memory::initializedThreads(), 0);
    EXPECT_EQ(memory::registeredProviders(), 0);
}

TEST(ThreadManager, ASlowWorkerIsReportedAndThenAwaitedByTheDestructor) {
    // Declared before the manager so that it also captures what the destructor writes.
    const test::DebugCapture debugger;
    Event proceed;
    Task slow(
        [&](int64_t) {
            proceed.wait();
            os::sleep(50);
        },
        "Slow");
    {
        const Manager manager(newWinThreadManager());
        manager->runTaskOnThread(&slow, 0, 4);
        // The worker is still blocked on the event, so this wait has to time out. Just one thread
        // is counted, although its index is 4.
        manager->terminateThreads(0);
        EXPECT_EQ(debugger.text(),
                  "[WinThreadManager] Constructor.\n"
                  "[WinThreadManager] Terminating 1 threads\n"
                  "[WinThreadManager] Waiting for RuxGL thread to finish...\n"
                  "[WinThreadManager] Thread with name \"Slow\" did not terminate for the timeout interval.\n"
                  "[WinThreadManager] All threads terminated\n");
        // The worker needs another 50 ms from here, so the destructor below really has to wait.
        // The later wait(0) succeeds only because of that.
        proceed.set();
    }
    EXPECT_TRUE(slow.finished.wait(0));
    EXPECT_NE(debugger.text().find("Terminating thread 4\n"), std::string::npos);
    EXPECT_EQ(memory::initializedThreads(), 0);
}

TEST(ThreadManager, ForceKillsAStuckWorkerAndEndsItsRun) {
    const test::DebugCapture debugger;
    const int64_t blocksBefore = memory::liveBlocks();
    {
        const Manager manager(newWinThreadManager());
        Event begun;
        Procedure stuck([&](auto&, auto&, int) {
            begun.set();
            for (;;) os::sleep(1000);
        });
        // run() blocks until the stuck worker is gone, so it needs a thread of its own. That
        // thread is joined before the manager is destroyed, which also proves that killing the
        // worker ends the run.
        const std::jthread caller([&] { manager->run(1, &stuck, nullptr, 0); });
        // Makes sure that the worker is inside its endless loop before it is killed.
        begun.wait();
        manager->terminateThreads(1);
    }
    EXPECT_NE(debugger.text().find("] Thread did not terminate for the timeout interval.\n"),
              std::string::npos);
    EXPECT_EQ(memory::liveBlocks(), blocksBefore);
    // On behalf of the killed worker, for the tests that count threads.
    ruxallocTerminateForCurrentThread();
}

TEST(NumaLayout, FillsOneNodeBeforeTheNext) {
    // Ten workers fill node 0 with four, node 1 with four, and start again at node 0. The empty
    // node is skipped. Within one group the nodes hold two each, giving 0011001100, and this is
    // also the fallback when all groups report no nodes. With only one usable node, or affinity
    // "0", nobody is pinned. The star comes from the single task, whose worker is set free.
    const struct {
        const char* affinity;
        const char* groups;
        size_t nodesInAllGroups;
        const char* pins;
    } cases[] = {
        {nullptr, nullptr, 3, "0000111100*"}, {"1", "text", 3, "0000111100*"},  {"0", nullptr, 3, "*"},
        {nullptr, "0x0", 3, "0011001100*"},   {nullptr, "1", 0, "0011001100*"}, {nullptr, nullptr, 2, "*"},
    };
    for (const auto& expected : cases) {
        const Setting affinity("RUXO_USE_THREAD_AFFINITY", expected.affinity);
        const Setting groups("RUXO_USE_CPU_GROUPS", expected.groups);
        FakeMachine machine;
        machine.allGroups.resize(expected.nodesInAllGroups);
        Procedure procedure;
        Task task([](int64_t) {});
        WinThreadManager manager(nullptr, machine);
        manager.run(10, &procedure, nullptr, 0);
        manager.runTask(&task, 0);
        EXPECT_EQ(machine.pins, expected.pins) << "case " << &expected - cases;
    }
}

TEST(NumaLayout, TheDefaultThreadCountFollowsTheEnvironment) {
    // A positive number wins, while "0" and "-2" are ignored in favour of the nodes' 4 + 4
    // processors. With affinity off and no usable number, the plain processor count of 3 remains.
    const struct {
        const char* threads;
        const char* affinity;
        int count;
    } cases[] = {{nullptr, nullptr, 8}, {"6", "0", 6}, {"0", "1", 8}, {"-2", nullptr, 8}, {"many", "0", 3}};
    // The count still covers both groups: the calling thread's group alone would give 4.
    const Setting groups("RUXO_USE_CPU_GROUPS", "0");
    for (const auto& expected : cases) {
        const Setting threads("RUXO_NUM_THREADS", expected.threads);
        const Setting affinity("RUXO_USE_THREAD_AFFINITY", expected.affinity);
        EXPECT_EQ(countDefaultThreads(FakeMachine()), expected.count) << "case " << &expected - cases;
    }
    FakeMachine silent;
    silent.allGroups.clear();
    EXPECT_EQ(countDefaultThreads(silent), 3);
}

TEST(MemoryTracking, OnlyAThreadWithoutARecordBecomesTheMainThread) {
    const Manager manager(newWinThreadManager());
    MemoryTrackerTagDataProvider& tracking = *manager->getMemoryTracker();
    Procedure onWorker([&](auto&, auto&, int) {
        // A worker already has a record of its own, so it is refused whether or not a main thread
        // is attached.
        EXPECT_FALSE(tracking.attachMainThread());
        EXPECT_FALSE(tracking.isMainThreadCurrent());
    });
    manager->run(1, &onWorker, nullptr, 0);
    EXPECT_FALSE(tracking.isMainThreadAttached());

    EXPECT_TRUE(tracking.attachMainThread());
    EXPECT_FALSE(tracking.attachMainThread());
    EXPECT_TRUE(tracking.isMainThreadCurrent());
    manager->run(1, &onWorker, nullptr, 0);

    EXPECT_TRUE(tracking.detachMainThread());
    EXPECT_FALSE(tracking.detachMainThread());
    EXPECT_EQ(ruxallocGetMemoryDataForCurrentThread(), nullptr);
}

TEST(MemoryTracking, WorkersInheritTheTagAndTheirNamesReachTheTracker) {
    // Discards names reported by earlier tests, which would spoil the exact count at the end.
    memory::takeReportedTagNames();
    {
        const Manager manager(newWinThreadManager());
        EXPECT_EQ(memory::registeredProviders(), 1);
        MemoryTrackerTagDataProvider& tracking = *manager->getMemoryTracker();
        tracking.attachMainThread();
        memory::enterTag(1000, "main");
        Procedure procedure([&](auto&, auto&, int index) {
            EXPECT_EQ(memory::currentTag(), 1000u);
            // Each index enters 30 tags of its own: 0 to 29, 30 to 59, and 60 to 89. Two workers
            // and the main thread's tag make 61 names, three workers make 91.
            for (int tag = 0; tag < 30; ++tag) memory::enterTag(uint64_t(30 * index + tag), "worker");
        });
        manager->run(2, &procedure, nullptr, 0);

        // Gathering twice shows that collecting leaves the names with their threads.
        for (int gathering = 0; gathering < 2; ++gathering) {
            TagMap names;
            tracking.collectTagNames(&names);
            EXPECT_EQ(names.count(), 61);
            EXPECT_STREQ(names.find(1000).text(), "main");
        }
        // Tags 60 to 89 appear after the last gathering, so they reach the tracker only if the
        // manager hands them over by the time it is destroyed.
        manager->run(3, &procedure, nullptr, 0);
    }
    const auto reported = memory::takeReportedTagNames();
    EXPECT_EQ(reported.size(), 91u);
    EXPECT_EQ(reported.at(89), "worker");
    EXPECT_EQ(ruxallocGetMemoryDataForCurrentThread(), nullptr);
    EXPECT_EQ(memory::initializedThreads(), 0);
}

} // namespace

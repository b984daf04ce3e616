/*
 * Tests ZorParallel, which splits a range among jobs and runs them on the workers of a global or
 * given thread manager, or inline on the caller if it gets none. The usual order is setupThreads,
 * splitRange, then a run. Jobs meet at barriers, take turns and learn of aborts through return
 * values, where true means aborted. Many tests would hang, not fail, if a job were left waiting.
 * The fixture supplies a pool; the life cycle tests control the manager themselves.
 */
#include "foundation/os/clock.h"
#include "tests/support/debug_capture.h"
#include "tests/support/heap_faults.h"
#include "tests/support/log_capture.h"
#include "tests/support/random.h"
#include "tests/support/recording_progress.h"
#include "tests/support/thread_pool.h"

#include <numeric>
#include <thread>

namespace {

using namespace RuxUtils;
using namespace ZORUtils;

/// The thread that each job runs on.
std::vector<uint32_t> threadsOf(ZorParallel& pass) {
    std::vector<uint32_t> ids(size_t(pass.jobCount()));
    // Each job writes its own element, so no lock is needed.
    pass.runEach(nullptr, [&](Job& job) { ids[size_t(job.index)] = os::currentThreadId(); });
    return ids;
}

// True for exactly one job on the calling thread; a single job on a worker does not count.
bool runsInline(ZorParallel& pass) {
    return threadsOf(pass) == std::vector{os::currentThreadId()};
}

/// Gives every task a thread of its own, up to a limit.
struct RationedManager final : ThreadManager {
    explicit RationedManager(size_t threadLimit) : limit(threadLimit) {}

    int runTaskOnThread(ThreadProcedure* task, int64_t argument, int) override {
        // Refusing a worker is how the tests simulate a manager that has run out of threads.
        if (threads.size() == limit) return noWorker;
        threads.emplace_back([=] { task->run(argument); });
        return dispatched;
    }
    void setPriority(os::ThreadPriority value) override { priority = value; }
    void terminateThreads(int) override {}
    int run(int, MultiThreadProcedure*, ProgressCallback*, int) override { return noWorker; }
    int runTask(ThreadProcedure*, int64_t) override { return noWorker; }
    void setStackSize(int) override {}
    int getThreadIndex() override { return notAWorker; }

    size_t limit;
    os::ThreadPriority priority = os::ThreadPriority::normal;
    // Joined when the manager is destroyed, so the tasks must have returned by then. A pass
    // declared after its manager is gone first.
    std::vector<std::jthread> threads;
};

class Parallel : public testing::Test {
protected:
    static constexpr int jobs = 8;

    Parallel() { pass.setupThreads(jobs); }

    // Comes before the pass so that the manager exists for the pass's whole life.
    const test::ThreadPool pool;
    NamedParallel pass{"Tested"};
};

TEST_F(Parallel, RangesTileTheCount) {
    constexpr int64_t quarter = int64_t{1} << 61;
    // Bound i is count * i / 4, rounded down: for 10 that is 2.5, 5 and 7.5, hence 2, 5 and 7. The
    // last case would overflow 64 bits if the product were formed directly.
    const std::vector<int64_t> cases[] = {{0, 2, 5, 7, 10},
                                          {0, 0, 1, 2, 3},
                                          {0, 0, 0, 0, 0},
                                          {0, quarter - 1, 2 * quarter - 1, 3 * quarter - 1, INT64_MAX}};
    pass.setupThreads(4);
    for (const auto& bounds : cases) {
        pass.splitRange(bounds.back());
        pass.runEach(nullptr, [&](Job& job) {
            EXPECT_EQ(job.begin, bounds[size_t(job.index)]);
            EXPECT_EQ(job.end, bounds[size_t(job.index) + 1]);
            EXPECT_EQ(job.length, job.end - job.begin);
        });
    }
}

TEST_F(Parallel, JobsStayOnTheirThreadsAndARunAllocatesNothing) {
    const std::vector<uint32_t> threads = threadsOf(pass);
    EXPECT_EQ(test::countAllocations([&] {
                  // Asking for the same number again must keep the threads and allocate nothing.
                  pass.setupThreads(jobs);
                  EXPECT_EQ(threadsOf(pass), threads);
              }),
              0);

    // Zero and other negative numbers give one job; -1 asks for the default count.
    for (const auto& [asked, made] : {std::pair{3, 3}, {0, 1}, {-7, 1}, {-1, getDefaultThreadCount()}}) {
        pass.setupThreads(asked);
        EXPECT_EQ(pass.jobCount(), made);
        // With a manager even a single job goes to a worker.
        EXPECT_FALSE(runsInline(pass));
    }
}

TEST_F(Parallel, RunCallsTheOverrideAndRunHolderTheHolder) {
    struct Summing final : ZorParallel {
        void doParallelJob(Job& job) override { sum += job.argument; }
        void subtract(Job& job) { sum -= job.argument * int(job.length); }
        std::atomic<int> sum = 0;
    } summing;
    summing.run(5);
    EXPECT_EQ(summing.sum, 0) << "it has no jobs yet";

    summing.setupThreads(3);
    summing.splitRange(10);
    // The pass owns the holder from here on.
    summing.setHolder(new TMTJobProcHolder(&summing, &Summing::subtract));
    // Three jobs add 5 each. This run also deletes the holder, so the runHolder after it changes
    // nothing.
    summing.run(5);
    summing.runHolder();
    EXPECT_EQ(summing.sum, 15) << "run deletes the holder";

    summing.setHolder(new TMTJobProcHolder(&summing, &Summing::subtract));
    summing.runHolder();
    // The argument 5 is kept from the last run, and the lengths 3, 3 and 4 add up to 10, so 50 is
    // taken away.
    EXPECT_EQ(summing.sum, 15 - 50);
}

TEST_F(Parallel, TheCallerReportsProgressAndJobsSeeTheCallbacksAbort) {
    test::RecordingProgress callback;
    EXPECT_TRUE(parallelFor("Reporting", 100, 4, &callback, [&](Job& job) {
        job.owner->progress.add(int(job.length));
        // The jobs stay until they see the abort, which is not set before the callback shows all
        // 100. So the caller has to report while they run, or this never ends.
        while (!job.owner->checkAbort()) {
            if (callback.progress == 100 && callback.updates > 0) callback.aborted = 1;
            os::sleep(1);
        }
    }));
    EXPECT_FALSE(parallelFor("Quiet", 100, [](Job&) {}));
}

TEST_F(Parallel, ABarrierSeparatesRoundsAndAllJobsLeaveItTogetherOnAnAbort) {
    constexpr int rounds = 60;
    test::Random random;
    for (int attempt = 0; attempt < 10; ++attempt) {
        // Every other run is aborted, and the one after it must not suffer.
        const int abortRound = attempt % 2 == 0 ? random.below(rounds) : rounds;
        const int abortingJob = random.below(jobs);
        int values[jobs] = {}, roundsDone[jobs] = {};
        pass.runEach(nullptr, [&](Job& job) {
            // A reference into the array, so a job that returns early leaves behind the round it
            // was in.
            for (int& round = roundsDone[job.index]; round < rounds; ++round) {
                values[job.index] = round;
                // Nobody may sum before all have written their value for this round.
                if (pass.barrier()) return;
                EXPECT_EQ(std::accumulate(values, values + jobs, 0), jobs * round);
                if (round == abortRound && job.index == abortingJob) pass.requestAbort();
                // Nobody may write the next round's value before all have summed. An abort raised
                // between the two barriers takes everyone out in the same round.
                if (pass.barrier()) return;
            }
        });
        // Without an abort, abortRound equals rounds, which is where the finished loops end.
        EXPECT_EQ(std::count(roundsDone, roundsDone + jobs, abortRound), jobs);
        EXPECT_EQ(pass.abortRequested(), abortRound < rounds);
    }
}

TEST_F(Parallel, AFlickeringAbortGivesEveryJobTheSameAnswer) {
    struct Flickering final : test::RecordingProgress {
        // Successive queries answer 1, 0, 1, 0. If each job asked for itself, the jobs would
        // disagree about the same barrier.
        int getAbort() override { return ++queries % 2; }
        std::atomic<int> queries = 0;
    } callback;
    // One vector per job, because elements of a vector<bool> share bytes and could not be written
    // in parallel.
    std::vector<bool> answers[jobs];
    pass.runEach(&callback, [&](Job& job) {
        for (int round = 0; round < 20; ++round) answers[job.index].push_back(pass.barrier());
    });
    EXPECT_EQ(std::count(answers, answers + jobs, answers[0]), jobs);
    // One query a round makes every other one of the 20 rounds true. It also shows that the
    // callback's abort does not stick.
    EXPECT_EQ(std::ranges::count(answers[0], true), 10);
}

TEST_F(Parallel, AJobThatGivesUpStrandsNobodyAtTheBarrier) {
    pass.runEach(nullptr, [&](Job& job) {
        if (job.index == 3) {
            // Gives the other seven time to be waiting at the barrier that this job never reaches.
            os::sleep(20);
            return pass.requestAbort();
        }
        EXPECT_TRUE(pass.barrier());
    });
}

TEST_F(Parallel, TurnsGoRoundInJobOrder) {
    std::vector<int> order;
    pass.runEach(nullptr, [&](Job& job) {
        // A seed per job makes them arrive in varying order, so the turns have to do the sorting.
        test::Random random(uint32_t(job.index));
        for (int round = 0; round < 10; ++round) {
            os::sleep(random.below(3));
            EXPECT_FALSE(job.waitTurn());
            // Needs no lock, since just the job whose turn it is gets here.
            order.push_back(job.index);
            job.passTurn();
        }
    });
    ASSERT_EQ(order.size(), 10u * jobs);
    for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], int(i % jobs));
}

TEST_F(Parallel, AnAbortedWaitDoesNotGiveTheTurnAway) {
    std::atomic<int> refused = 0;
    pass.runEach(nullptr, [&](Job& job) {
        // Jobs 1 to 7 ask out of turn, while job 0 holds the first turn and does not take it until
        // they have all been refused twice, 14 times in all.
        for (int attempt = 0; job.index != 0 && attempt < 2; ++attempt) {
            EXPECT_TRUE(job.waitTurn());
            // After a refused wait this must do nothing; otherwise the turn would move on from job
            // 0.
            job.passTurn();
            ++refused;
        }
        if (job.index != 0) return;
        pass.requestAbort();
        while (refused < 2 * (jobs - 1)) os::sleep(1);
        // The turn is still there, and a job whose turn it is gets it in spite of the abort.
        EXPECT_FALSE(job.waitTurn());
    });
}

TEST(ParallelLifeCycle, AnInstanceFollowsTheManagerComingAndGoing) {
    const test::LogCapture log;
    const test::DebugCapture debugger;
    NamedParallel pass("Lonely");
    pass.setupThreads(8);
    EXPECT_TRUE(runsInline(pass));
    EXPECT_EQ(log.text(), "[WARNING] Using ZorParallel without a thread manager. The code will run in single "
                          "threaded mode.\n");
    EXPECT_NE(debugger.text().find("Please check the Lonely implementation.\nUsing ZorParallel without "
                                   "threadManager with 'threads' != -1!When"),
              std::string::npos);
    {
        const test::ThreadPool pool;
        pass.setupThreads(1);
        EXPECT_FALSE(runsInline(pass));
    }
    // The jobs went with the pool's threads. The pass remains usable and falls back to one job on
    // the caller.
    EXPECT_EQ(pass.jobCount(), 0);
    pass.splitRange(10);
    EXPECT_TRUE(runsInline(pass));
}

TEST(ParallelLifeCycle, HoldsAreCountedAndASurplusReleaseIsForgotten) {
    const test::LogCapture log;
    RationedManager first(0), second(0);
    // Nothing is held yet, so this is logged and must not cancel the hold that follows.
    ZorParallel::releaseThreadManager();
    EXPECT_FALSE(ZorParallel::setThreadManager(&first));
    EXPECT_TRUE(ZorParallel::setThreadManager(&first));
    // The other manager is refused, yet the call counts as a hold: it takes three releases until
    // the manager is gone.
    EXPECT_FALSE(ZorParallel::setThreadManager(&second));
    for (int hold = 0; hold < 3; ++hold) {
        EXPECT_EQ(ZorParallel::getThreadManager(), &first);
        ZorParallel::releaseThreadManager();
    }
    EXPECT_EQ(ZorParallel::getThreadManager(), nullptr);
    EXPECT_EQ(log.text(),
              "[ERROR] More releases than sets of the global thread manager!\n"
              "[ERROR] A different thread manager was set from the one already in use by this DLL!\n");
}

TEST(ParallelLifeCycle, MakesDoWithTheThreadsItGets) {
    for (const size_t available : {0, 3}) {
        RationedManager manager(available);
        ZorParallel pass(&manager);
        pass.setupThreads(8);
        // Of the 8 jobs asked for, those that got a thread remain; with none, one job runs on the
        // caller.
        EXPECT_EQ(pass.jobCount(), available == 0 ? 1 : 3);
        EXPECT_EQ(runsInline(pass), available == 0);
        EXPECT_EQ(manager.priority, os::ThreadPriority::belowNormal);
    }
}

TEST(ParallelLifeCycle, CoversTheWholeRangeWhicheverAllocationFails) {
    test::failEachAllocation([](const test::HeapFault&) {
        const test::ThreadPool pool;
        std::vector<int> visits(50);
        parallelFor("Starved", 50, 3, nullptr, [&](Job& job) {
            // The barrier makes the jobs depend on each other: waiting for a worker that could not
            // be set up would hang the test.
            job.owner->barrier();
            // The ranges do not overlap, so no lock is needed, and a part left out or done twice
            // shows in the counts.
            for (int64_t i = job.begin; i < job.end; ++i) ++visits[size_t(i)];
        });
        EXPECT_EQ(visits, std::vector(50, 1));
    });
}

} // namespace

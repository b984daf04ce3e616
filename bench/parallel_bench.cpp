// What it costs to start and to synchronise jobs that do nothing.
#include "bench/comparison.h"
#include "tests/support/thread_pool.h"

#include <barrier>
#include <thread>

namespace {

using namespace ZORUtils;

constexpr int threadCount = 4;
// All four functions below use these two counts, so both sides of a pair do the same number of
// starts or meetings per iteration.
constexpr int rounds = 200;

void emptyRuns(benchmark::State& state) {
    const test::ThreadPool pool;
    NamedParallel pass("Empty");
    // Set up once outside the loop, so an iteration times 200 calls of run and none of the set-up.
    pass.setupThreads(threadCount);
    for (auto _ : state)
        for (int round = 0; round < rounds; ++round) pass.run();
}

void barriers(benchmark::State& state) {
    const test::ThreadPool pool;
    NamedParallel pass("Meeting");
    pass.setupThreads(threadCount);
    for (auto _ : state)
        pass.runEach(nullptr, [&](Job&) {
            for (int round = 0; round < rounds; ++round) pass.barrier();
        });
}

void freshThreads(benchmark::State& state) {
    for (auto _ : state)
        for (int round = 0; round < rounds; ++round) {
            // The array is destroyed at the end of each round, and a jthread joins when destroyed,
            // so an iteration starts and joins 200 * 4 = 800 threads.
            std::jthread threads[threadCount];
            for (std::jthread& thread : threads) thread = std::jthread([] {});
        }
}

void standardBarriers(benchmark::State& state) {
    for (auto _ : state) {
        // Declared before the threads, because locals are destroyed in reverse order: the threads
        // are joined while the barrier still exists.
        std::barrier meeting(threadCount);
        std::jthread threads[threadCount];
        for (std::jthread& thread : threads)
            thread = std::jthread([&] {
                for (int round = 0; round < rounds; ++round) meeting.arrive_and_wait();
            });
    }
}

const bench::Comparison runRow("parallel_run_vs_new_threads", 1.0, emptyRuns, freshThreads);
const bench::Comparison barrierRow("parallel_barrier_vs_std", 10.0, barriers, standardBarriers);

} // namespace

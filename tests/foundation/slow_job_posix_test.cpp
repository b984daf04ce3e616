#include "foundation/os/clock.h"
#include "tests/support/log_capture.h"
#include "tests/support/thread_pool.h"

#include <gtest/gtest.h>

#include <csignal>
#include <pthread.h>

namespace {

TEST(ParallelLifeCycle, AJobWhoseWorkerIsHeldUpIsLoggedAndThenAwaited) {
    static std::atomic<bool> heldUp, resumed;
    std::signal(SIGUSR1, [](int) {
        heldUp = true;
        os::sleep(600);
        resumed = true;
    });

    const test::LogCapture log;
    const test::ThreadPool pool;
    {
        ZORUtils::NamedParallel pass("Sluggish");
        pass.setupThreads(1);
        pthread_t worker{};
        pass.runEach(nullptr, [&](ZORUtils::Job&) { worker = pthread_self(); });
        os::sleep(50);
        pthread_kill(worker, SIGUSR1);
        while (!heldUp) os::sleep(1);
    }
    EXPECT_TRUE(resumed);
    EXPECT_EQ(log.text(), "[ERROR] Job of Sluggish did not exit properly!\n");
    std::signal(SIGUSR1, SIG_DFL);
}

} // namespace

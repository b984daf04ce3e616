#include "foundation/os/clock.h"
#include "tests/support/log_capture.h"
#include "tests/support/thread_pool.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <thread>

namespace {

TEST(ParallelLifeCycle, AJobWhoseWorkerIsSuspendedIsLoggedAndThenAwaited) {
    const test::LogCapture log;
    const test::ThreadPool pool;
    std::atomic<bool> resumed = false;
    std::jthread resumer;
    {
        ZORUtils::NamedParallel pass("Sluggish");
        pass.setupThreads(1);
        HANDLE worker = nullptr;
        pass.runEach(nullptr, [&](ZORUtils::Job&) {
            worker = OpenThread(THREAD_SUSPEND_RESUME, FALSE, GetCurrentThreadId());
        });
        SuspendThread(worker);
        resumer = std::jthread([&resumed, worker] {
            os::sleep(600);
            resumed = true;
            ResumeThread(worker);
            CloseHandle(worker);
        });
    }
    EXPECT_TRUE(resumed);
    EXPECT_EQ(log.text(), "[ERROR] Job of Sluggish did not exit properly!\n");
}

} // namespace

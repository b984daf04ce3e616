#pragma once

#include "foundation/ruxutils/heap.h"
#include "foundation/ruxutils/memory_tracking.h"
#include "foundation/ruxutils/numa_layout.h"

#include <atomic>

namespace RuxUtils {

/// The thread manager over the system's threads. Its trace goes to the debugger, never to the log.
class WinThreadManager final : public ThreadManager, public HeapObject {
public:
    /// `tracker` may be null.
    WinThreadManager(MemoryTracker* tracker, os::CpuTopology& topology);
    /// Waits for every worker to end, however long that takes.
    ~WinThreadManager() override;

    /// False when memory ran out during construction.
    bool isValid() const { return tracking.isValid(); }

    void terminateThreads(int force) override;
    int run(int count, MultiThreadProcedure* procedure, ProgressCallback* callback,
            int perThreadProgress) override;
    void setPriority(os::ThreadPriority newPriority) override;
    int runTaskOnThread(ThreadProcedure* task, int64_t argument, int threadIndex) override;
    int runTask(ThreadProcedure* task, int64_t argument) override {
        return runTaskOnThread(task, argument, 0);
    }
    void setStackSize(int bytes) override { stackBytes = bytes; }
    int getThreadIndex() override;
    MemoryTrackerTagDataProvider* getMemoryTracker() override { return &tracking; }

private:
    class ProcedureRun;

    ThreadData* reserveWorker(ProgressCallback* callback);
    ThreadData* reserveIdleWorker();
    ThreadData* addWorker();
    ThreadData* unlistOldestWorker();
    void stopWorker(ThreadData* worker, bool force);
    ThreadData* takeStraggler();

    WorkerList workers;
    MemoryTrackedDefaultImpl tracking;
    os::ThreadLocalSlot currentWorker;
    std::atomic<os::ThreadPriority> priority = os::ThreadPriority::normal;
    std::atomic<int> stackBytes = 0;

    // These change under the list's lock.
    NumaLayout layout;
    SequenceST<CompletionCounter, 10> completionCounters;
    ThreadData* stragglers = nullptr;
};

} // namespace RuxUtils

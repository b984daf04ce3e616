#pragma once

#include "foundation/os/thread.h"
#include "foundation/ruxutils/sync.h"

#include <cstdint>

namespace RuxUtils {

class MemoryTrackerTagDataProvider;
class ProgressCallback;

/// A task for one worker.
class ThreadProcedure {
public:
    virtual ~ThreadProcedure() = default;

    /// The manager does not touch the task once `run` has been called, so the task may end by
    /// telling another thread to delete it.
    virtual void run(int64_t argument) = 0;

    /// The worker's name in a debugger, or null.
    virtual const char* getName() const { return nullptr; }
};

/// Work that `ThreadManager::run` gives to many workers at once.
class MultiThreadProcedure {
public:
    virtual ~MultiThreadProcedure() = default;

    /// Should return soon after `*abort` turns non-zero. `*progress` is this thread's own counter.
    virtual void run(InterlockedCounter* abort, InterlockedCounter* progress, int threadIndex,
                     int threadCount) = 0;

    virtual const char* getName() const { return nullptr; }

    InterlockedCounter progressCounter;
    InterlockedCounter abortWord;
};

/// A pool of reusable worker threads that grows whenever all of them are busy. Any thread may
/// dispatch. Workers run with denormals flushed to zero.
class ThreadManager {
public:
    /// What a dispatch returns when it has started the work.
    static constexpr int dispatched = 0;
    /// What a dispatch returns when it could not have its workers. None of the work has run.
    static constexpr int noWorker = -1;
    /// The thread index of a thread that is not a worker.
    static constexpr int notAWorker = -1;

    virtual ~ThreadManager() = default;

    /// Stops every worker. One that is still busy after two seconds is reported and then killed if
    /// `force` is non-zero, or else left to finish.
    virtual void terminateThreads(int force) = 0;

    /// Runs `procedure` on `count` workers (0: the default count), waits for them and returns its
    /// abort word, or `noWorker`. `callback` may be null; it is told the progress only when
    /// `perThreadProgress` is non-zero.
    virtual int run(int count, MultiThreadProcedure* procedure, ProgressCallback* callback,
                    int perThreadProgress) = 0;

    /// For later dispatches. A value outside the enumeration counts as the nearest one inside.
    virtual void setPriority(os::ThreadPriority priority) = 0;

    /// Starts `task` on a worker and returns `dispatched` or `noWorker` without waiting for it.
    virtual int runTaskOnThread(ThreadProcedure* task, int64_t argument, int threadIndex) = 0;

    /// `runTaskOnThread` with thread index 0.
    virtual int runTask(ThreadProcedure* task, int64_t argument) = 0;

    /// For workers made later; 0 is the system's default.
    virtual void setStackSize(int bytes) = 0;

    /// The index that the calling worker was dispatched with; `notAWorker` on any other thread.
    virtual int getThreadIndex() = 0;

    virtual MemoryTrackerTagDataProvider* getMemoryTracker() { return nullptr; }
};

/// The number of workers to use unless told otherwise: "RUXO_NUM_THREADS" when that is positive,
/// else one for each processor. It is worked out once.
int getDefaultThreadCount();

/// A manager that reports to the renderer's memory tracker; null when memory is short.
/// Its caller links the `thread_manager` target.
ThreadManager* newWinThreadManager();

/// Waits for every worker to end and frees the manager. Null does nothing.
void deleteWinThreadManager(ThreadManager* manager);

} // namespace RuxUtils

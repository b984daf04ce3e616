#include "foundation/ruxutils/win_thread_manager.h"

#include "foundation/os/clock.h"
#include "foundation/os/message_pump.h"
#include "foundation/ruxutils/debug_print.h"
#include "foundation/ruxutils/progress_callback.h"

#include <algorithm>

namespace RuxUtils {
namespace {

constexpr int callbackIntervalMs = 200;
constexpr uint32_t quitTimeoutMs = 2000;

bool canUpdate(ProgressCallback* callback) {
    return callback && callback->canUpdate();
}

bool isInUse(const CompletionCounter& counter) {
    return counter.inUse;
}

/// False when the time runs out.
bool awaitExit(const ThreadData& worker, bool serviceWindows) {
    const uint32_t start = os::tickCount();
    while (worker.state() != ThreadData::State::exited) {
        if (os::tickCount() - start >= quitTimeoutMs) return false;
        if (serviceWindows) os::dispatchOneMessage();
        os::sleep(1);
    }
    return true;
}

void reportStuck(ThreadData& worker) {
    const ThreadData::Name name = worker.workName();
    if (name[0] == '\0')
        debugPrint("[WinThreadManager] Thread did not terminate for the timeout interval.\n");
    else
        debugPrint("[WinThreadManager] Thread with name \"%s\" did not terminate for the timeout interval.\n",
                   name.data());
}

} // namespace

/// One call of `run`. It has all of its workers before any of them starts, because the threads of
/// a procedure may wait for each other.
class WinThreadManager::ProcedureRun {
public:
    ProcedureRun(WinThreadManager& owner, MultiThreadProcedure& work, ProgressCallback* progressCallback,
                 bool perThreadProgress)
        : manager(owner), procedure(work), callback(progressCallback),
          reportsProgress(perThreadProgress && progressCallback) {}

    ~ProcedureRun() {
        const CriticalSectionLock lock(manager.workers.lock);
        if (completion) completion->inUse = false;
    }

    /// False, with nothing started, when the workers cannot be had.
    bool start(int count) {
        if (!shares.setExactCount(count) || !takeCompletionCounter() || !reserveWorkers()) return false;
        for (int index = 0; index < count; ++index) {
            ThreadData& worker = *shares[index].worker;
            worker.thread.setPriority(manager.priority);
            manager.layout.pin(worker.thread, index);
            worker.assign({.procedure = &procedure,
                           .progress = reportsProgress ? &shares[index].progress : nullptr,
                           .completion = completion,
                           .threadIndex = index,
                           .threadCount = count});
        }
        return true;
    }

    void waitForWorkers() {
        Event& finished = completion->finished;
        while (!(canUpdate(callback) ? finished.waitUnlessMessage(callbackIntervalMs)
                                     : finished.wait(callbackIntervalMs)))
            if (callback) serviceCallback();
    }

private:
    struct Share {
        ThreadData* worker = nullptr;
        InterlockedCounter progress;
    };

    bool takeCompletionCounter() {
        const CriticalSectionLock lock(manager.workers.lock);
        completion = manager.completionCounters.findIf([](auto& counter) { return !isInUse(counter); });
        if (!completion) completion = manager.completionCounters.tryAppend();
        if (!completion) return false;
        completion->inUse = true;
        completion->running.set(shares.count());
        completion->finished.reset();
        return completion->finished.isValid();
    }

    bool reserveWorkers() {
        for (Share& share : shares) {
            share.worker = manager.reserveWorker(callback);
            if (share.worker) continue;
            for (const Share& earlier : std::span(shares.begin(), &share))
                earlier.worker->cancelReservation();
            return false;
        }
        return true;
    }

    void serviceCallback() {
        if (callback->canUpdate()) callback->update();
        if (reportsProgress) {
            int64_t done = procedure.progressCounter.get();
            for (const Share& share : shares) done += share.progress.get();
            callback->setProgress(int(std::min<int64_t>(done, INT_MAX)));
        }
        if (const int abort = callback->getAbort()) procedure.abortWord.set(abort);
    }

    WinThreadManager& manager;
    MultiThreadProcedure& procedure;
    ProgressCallback* const callback;
    const bool reportsProgress;
    GrowTable<Share> shares;
    CompletionCounter* completion = nullptr;
};

WinThreadManager::WinThreadManager(MemoryTracker* tracker, os::CpuTopology& topology)
    : tracking(workers, tracker), layout(topology) {
    debugPrint("[WinThreadManager] Constructor.\n");
}

WinThreadManager::~WinThreadManager() {
    debugPrint("[WinThreadManager] Destructor.\n");
    tracking.detachMainThread();
    terminateThreads(0);
    while (ThreadData* straggler = takeStraggler()) {
        delete straggler;
        // Its last work may have started other workers.
        while (ThreadData* worker = unlistOldestWorker()) stopWorker(worker, false);
    }
}

int WinThreadManager::run(int count, MultiThreadProcedure* procedure, ProgressCallback* callback,
                          int perThreadProgress) {
    if (count == 0) count = getDefaultThreadCount();
    procedure->progressCounter.set(0);
    procedure->abortWord.set(0);
    if (callback) {
        callback->print(MessageLevel::progress, "Setting up %i thread(s)\n", count);
        callback->threadsBegin();
    }
    {
        const CriticalSectionLock lock(workers.lock);
        layout.discoverNodes();
    }

    ProcedureRun procedureRun(*this, *procedure, callback, perThreadProgress != 0);
    const bool started = procedureRun.start(count);
    if (started) procedureRun.waitForWorkers();

    if (callback) {
        callback->threadsEnd();
        callback->print(MessageLevel::progress, "Threads completed\n");
        if (callback->canUpdate()) callback->update();
    }
    return started ? procedure->abortWord.get() : noWorker;
}

int WinThreadManager::runTaskOnThread(ThreadProcedure* task, int64_t argument, int threadIndex) {
    ThreadData* worker = reserveWorker(nullptr);
    if (!worker) return noWorker;
    worker->thread.setPriority(priority);
    layout.unpin(worker->thread);
    worker->assign({.task = task, .taskArgument = argument, .threadIndex = threadIndex});
    return dispatched;
}

void WinThreadManager::setPriority(os::ThreadPriority newPriority) {
    priority = std::clamp(newPriority, os::ThreadPriority::normal, os::ThreadPriority::idle);
}

int WinThreadManager::getThreadIndex() {
    const auto* worker = static_cast<const ThreadData*>(currentWorker.get());
    return worker ? worker->threadIndex() : notAWorker;
}

/// Null when there is no idle worker and no new one can be made.
ThreadData* WinThreadManager::reserveWorker(ProgressCallback* callback) {
    if (ThreadData* idle = reserveIdleWorker()) return idle;
    ThreadData* worker = addWorker();
    if (worker && canUpdate(callback))
        for (; worker->state() == ThreadData::State::starting; os::sleep(1)) callback->update();
    return worker;
}

ThreadData* WinThreadManager::reserveIdleWorker() {
    const CriticalSectionLock lock(workers.lock);
    ThreadData** slot =
        workers.slots.findIf([](ThreadData* worker) { return worker && worker->tryReserve(); });
    return slot ? *slot : nullptr;
}

ThreadData* WinThreadManager::addWorker() {
    std::unique_ptr<ThreadData> worker(new ThreadData(currentWorker, tracking));
    if (!worker || !worker->start(stackBytes)) return nullptr;
    {
        const CriticalSectionLock lock(workers.lock);
        if (ThreadData** slot = workers.slots.tryAppend()) return *slot = worker.release();
    }
    worker->cancelReservation();
    worker->postQuit();
    return nullptr;
}

void WinThreadManager::terminateThreads(int force) {
    {
        const CriticalSectionLock lock(workers.lock);
        debugPrint("[WinThreadManager] Terminating %i threads\n", int(workers.slots.count()));
    }
    tracking.reportTagNames();
    while (ThreadData* worker = unlistOldestWorker()) stopWorker(worker, force != 0);
    {
        const CriticalSectionLock lock(workers.lock);
        if (!completionCounters.findIf(isInUse)) completionCounters.freeMemory();
    }
    debugPrint("[WinThreadManager] All threads terminated\n");
}

/// When no worker is left, it frees the list and returns null.
ThreadData* WinThreadManager::unlistOldestWorker() {
    const CriticalSectionLock lock(workers.lock);
    if (ThreadData** slot = workers.slots.findIf([](ThreadData* worker) { return worker != nullptr; }))
        return std::exchange(*slot, nullptr);
    workers.slots.freeMemory();
    return nullptr;
}

/// Deletes the worker, or keeps it for the destructor when it will not end.
void WinThreadManager::stopWorker(ThreadData* worker, bool force) {
    worker->postQuit();
    debugPrint("[WinThreadManager] Waiting for RuxGL thread to finish...\n");
    const bool exited = awaitExit(*worker, !force);
    if (!exited) reportStuck(*worker);
    if (exited || (force && worker->kill())) {
        delete worker;
        return;
    }
    const CriticalSectionLock lock(workers.lock);
    worker->nextStraggler = std::exchange(stragglers, worker);
}

ThreadData* WinThreadManager::takeStraggler() {
    const CriticalSectionLock lock(workers.lock);
    return stragglers ? std::exchange(stragglers, stragglers->nextStraggler) : nullptr;
}

ThreadManager* newWinThreadManager() {
    std::unique_ptr<WinThreadManager> manager(
        new WinThreadManager(getGlobalMemoryTracker(), os::CpuTopology::system()));
    return manager && manager->isValid() ? manager.release() : nullptr;
}

void deleteWinThreadManager(ThreadManager* manager) {
    delete manager;
}

} // namespace RuxUtils

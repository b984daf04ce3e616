/*
 * Shares a range among jobs and runs one piece of work on all of them, on parked workers or inline
 * on the calling thread. setupThreads builds the job chain, splitRange fills in the ranges, and
 * the run functions end in runJobs, which publishes the work, starts the jobs and waits. Instances
 * also form a library-wide chain, so that releasing the last manager hold can reach each of them;
 * one lock guards that chain and the shared manager.
 */
#include "foundation/zorutils/parallel.h"

#include "foundation/ruxutils/debug_print.h"
#include "foundation/ruxutils/progress_callback.h"
#include "foundation/zorutils/log.h"

#include <algorithm>
#include <utility>

namespace ZORUtils {
namespace {

using RuxUtils::CriticalSectionLock;
using RuxUtils::ProgressCallback;
using RuxUtils::ThreadManager;

constexpr int progressIntervalMs = 10;

/// What all the instances of one library share.
struct Registry {
    RuxUtils::CriticalSection lock;
    /// A chain, so that joining it needs no memory.
    ZorParallel* firstInstance = nullptr;
    ThreadManager* manager = nullptr;
    // Counts each setThreadManager call, even one with a null or a different manager, so each
    // needs its own release.
    int managerHolds = 0;
};

Registry& registry() {
    // Made on first use, so that instances in static storage can register whatever the order of
    // initialisation.
    static Registry shared;
    return shared;
}

void warnOfMissingManager(const char* passName, int threads) {
    constexpr char warning[] =
        "Using ZorParallel without a thread manager. The code will run in single threaded mode.\n";
    RuxUtils::debugPrint("%s", warning);
    RuxUtils::debugPrint("Please check the %s implementation.\n", passName);
    logMessage("[WARNING] %s", warning);
    if (threads == ZorParallel::allThreads) return;
    RuxUtils::debugPrint("Using ZorParallel without threadManager with 'threads' != -1!"
                         "When the thread manager is missing 'threads' value is FORCED to 1."
                         "This may BREAK YOUR code!\n");
}

/// count * parts / whole, without the overflow of the product.
int64_t fractionOf(int64_t count, int parts, int whole) {
    // For 10 items and 3 jobs the bounds are 0, 3, 6 and 9 + 1 * 3 / 3 = 10. One job's end is the
    // next one's begin, and the last end is exactly the count.
    return count / whole * parts + count % whole * parts / whole;
}

} // namespace

ZorParallel::ZorParallel(ThreadManager* ownManager) : manager(ownManager) {
    const CriticalSectionLock lock(registry().lock);
    nextInstance = std::exchange(registry().firstInstance, this);
}

ZorParallel::~ZorParallel() {
    // Comes first, so that releaseThreadManager can no longer reach this instance while its jobs
    // are deleted.
    unregister();
    deleteJobs();
}

void ZorParallel::unregister() {
    const CriticalSectionLock lock(registry().lock);
    // Follows the pointers rather than the instances, so the head of the chain is unlinked like
    // any other.
    ZorParallel** link = &registry().firstInstance;
    while (*link && *link != this) link = &(*link)->nextInstance;
    if (*link)
        *link = nextInstance;
    else if (registry().firstInstance)
        logMessage("[ERROR] Job not found when deleting!\n");
}

bool ZorParallel::checkAbort() {
    // currentCallback stays set after a run, because parallelFor asks once more when the jobs are
    // done. The callback has to live until then.
    return abortFlag || (currentCallback && currentCallback->getAbort() != 0);
}

Job* ZorParallel::newJob() {
    return new Job;
}

int ZorParallel::defaultThreadCount() {
    return RuxUtils::getDefaultThreadCount();
}

void ZorParallel::setupThreads(int threads) {
    if (!manager) manager = getThreadManager();
    const int count = resolveThreadCount(threads);
    const bool runsInline = inlineJob.has_value();
    // Keeps the chain only if both its length and its kind fit. After a shortfall of memory or
    // workers the test fails, so the next set-up tries again.
    if (jobsInChain == count && runsInline == !manager) return;

    deleteJobs();
    cachedName = getName();
    if (manager && meeting.isValid()) makeParkedJobs(count);
    // Reached without a manager, without a valid barrier, or when not even the first parked job
    // could be made.
    if (!firstJob) makeInlineJob();
}

int ZorParallel::resolveThreadCount(int threads) {
    if (manager) return std::max(threads == allThreads ? defaultThreadCount() : threads, 1);
    warnOfMissingManager(getName(), threads);
    return 1;
}

/// Stops at the first job that cannot have its memory or its worker.
void ZorParallel::makeParkedJobs(int count) {
    manager->setPriority(os::ThreadPriority::belowNormal);
    for (Job** link = &firstJob; jobsInChain < count; link = &(*link)->next, ++jobsInChain) {
        std::unique_ptr<Job> job(newJob());
        if (!job) break;
        job->owner = this;
        job->index = jobsInChain;
        // The job joins the chain only once it has a worker; until then the unique_ptr deletes it
        // on leaving the loop.
        if (!job->dispatchOn(*manager)) break;
        *link = job.release();
    }
    // Takes the first done signal of every worker before any run may start.
    for (Job* job = firstJob; job; job = job->next) job->done.wait();
}

void ZorParallel::makeInlineJob() {
    firstJob = &inlineJob.emplace();
    firstJob->owner = this;
    jobsInChain = 1;
}

void ZorParallel::deleteJobs() {
    // The inline job lives inside the optional and must not be deleted, so both loops skip it.
    Job* parked = inlineJob ? nullptr : firstJob;
    // All are told to exit before the first is awaited, so that the workers wind down side by
    // side.
    for (Job* job = parked; job; job = job->next) job->exit.set();
    while (parked) {
        parked->awaitExit(cachedName);
        delete std::exchange(parked, parked->next);
    }
    inlineJob.reset();
    firstJob = nullptr;
    jobsInChain = 0;
}

void ZorParallel::splitRange(int64_t count) {
    if (!firstJob) setupThreads(allThreads);
    for (Job* job = firstJob; job; job = job->next) {
        job->begin = fractionOf(count, job->index, jobsInChain);
        job->end = fractionOf(count, job->index + 1, jobsInChain);
        job->length = job->end - job->begin;
    }
}

void ZorParallel::run(int argument, ProgressCallback* callback) {
    holder.reset();
    for (Job* job = firstJob; job; job = job->next) job->argument = argument;
    runEach(callback, [this](Job& job) { doParallelJob(job); });
}

void ZorParallel::runHolder(ProgressCallback* callback) {
    runEach(callback, [this](Job& job) {
        if (holder) holder->doParallelJob(job);
    });
}

void ZorParallel::runJobs(TMTJobProcHolderInterface* work, ProgressCallback* callback) {
    // Everything the jobs share must be set before the first start signal, since a worker may
    // begin at once.
    currentWork = work;
    currentCallback = callback;
    turn.set(0);
    progress.set(0);
    abortFlag = false;
    meeting.reset(jobsInChain);

    if (inlineJob) {
        // This path never enters waitJobs, so the callback gets no progress updates from an inline
        // run.
        execute(*inlineJob);
    } else {
        for (Job* job = firstJob; job; job = job->next) job->start.set();
        waitJobs();
    }
    currentWork = nullptr;
}

void ZorParallel::execute(Job& job) {
    currentWork->doParallelJob(job);
    // A job that returns early must leave the meeting, or the others would wait for it at the next
    // barrier.
    meeting.leave();
}

void ZorParallel::waitJobs() {
    for (Job* job = firstJob; job; job = job->next) {
        // The callback runs here, on the driving thread. Its progress covers all the jobs,
        // whichever one is being awaited.
        while (!job->done.wait(progressIntervalMs)) {
            if (!currentCallback) continue;
            currentCallback->setProgress(progress.get());
            currentCallback->update();
        }
    }
}

bool ZorParallel::setThreadManager(ThreadManager* manager) {
    Registry& shared = registry();
    const CriticalSectionLock lock(shared.lock);
    ++shared.managerHolds;
    // The call that supplies the manager returns false as well; a null one leaves the place open
    // for a later call.
    if (!shared.manager) {
        shared.manager = manager;
        return false;
    }
    if (manager && manager != shared.manager)
        logMessage("[ERROR] A different thread manager was set from the one already in use by this DLL!\n");
    return manager == shared.manager;
}

void ZorParallel::releaseThreadManager() {
    Registry& shared = registry();
    const CriticalSectionLock lock(shared.lock);
    if (shared.managerHolds == 0) {
        logMessage("[ERROR] More releases than sets of the global thread manager!\n");
        return;
    }
    if (--shared.managerHolds > 0) return;

    shared.manager = nullptr;
    // The lock is held while workers are awaited, so work that is ending here must not create or
    // destroy a ZorParallel.
    for (ZorParallel* instance = shared.firstInstance; instance; instance = instance->nextInstance) {
        instance->deleteJobs();
        // Clears a manager given to the constructor too; the next set-up then asks the library for
        // one.
        instance->manager = nullptr;
    }
}

ThreadManager* ZorParallel::getThreadManager() {
    const CriticalSectionLock lock(registry().lock);
    return registry().manager;
}

} // namespace ZORUtils

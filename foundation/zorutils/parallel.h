#pragma once

#include "foundation/zorutils/job.h"
#include "foundation/zorutils/job_barrier.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

namespace ZORUtils {

/// The base of every parallel pass: a set of jobs, one for each thread, that share out a range of
/// indices. One thread drives an instance, with `setupThreads`, `splitRange` and a `run` function.
/// Without a thread manager, or without the memory for threads, one job runs on that thread.
class ZorParallel : public RuxUtils::HeapObject {
public:
    /// Asks `setupThreads` for `defaultThreadCount` jobs.
    static constexpr int allThreads = -1;

    /// With a null manager the instance uses the library's.
    explicit ZorParallel(RuxUtils::ThreadManager* ownManager = nullptr);
    virtual ~ZorParallel();
    ZorParallel(const ZorParallel&) = delete;
    ZorParallel& operator=(const ZorParallel&) = delete;

    /// The work of one job under `run`. It is called on all the jobs' threads at once.
    virtual void doParallelJob(Job&) {}

    virtual const char* getName() const { return "ZorParallel"; }

    /// Whether a job or the progress callback wants the run to stop. Jobs poll it.
    virtual bool checkAbort();

    /// Null when memory is short.
    virtual Job* newJob();

    virtual int defaultThreadCount();

    /// Makes the jobs, or keeps them if there are that many already. It cannot fail: there may be
    /// fewer than asked for, but there is at least one. Size per-job data by `jobCount`.
    void setupThreads(int threads);

    int jobCount() const { return jobsInChain; }

    /// Gives the workers back until the next set-up, for an instance that is kept but seldom run.
    void deleteJobs();

    /// Shares out [0, count) evenly, in job order. Makes the default jobs if there are none.
    void splitRange(int64_t count);

    /// Calls `doParallelJob` once for each job and waits, reporting `progress` to `callback`. It
    /// deletes the holder. Without jobs it does nothing.
    void run(int argument = 0, RuxUtils::ProgressCallback* callback = nullptr);

    /// Like `run`, but calls `body(Job&)`. It allocates nothing, so it cannot fail.
    template <class Body>
    void runEach(RuxUtils::ProgressCallback* callback, Body&& body) {
        struct Holder final : TMTJobProcHolderInterface {
            explicit Holder(Body& function) : call(function) {}
            void doParallelJob(Job& job) override { call(job); }
            Body& call;
        } bodyHolder(body);
        runJobs(&bodyHolder, callback);
    }

    /// Takes ownership of the work for `runHolder`, and deletes the holder before it.
    void setHolder(TMTJobProcHolderInterface* newHolder) { holder.reset(newHolder); }

    /// Like `run`, but calls the holder. Without one nothing runs.
    void runHolder(RuxUtils::ProgressCallback* callback = nullptr);

    /// For jobs: waits until every job that is still working has called it. True, for all of them
    /// alike, when the run is aborted.
    bool barrier() { return meeting.arriveAndWait(); }

    /// For jobs: makes `checkAbort` and `barrier` stop the others.
    void requestAbort() { abortFlag = true; }

    /// Whether a job of the current or the last run has called `requestAbort`.
    bool abortRequested() const { return abortFlag; }

    /// Jobs add the work they have done. Every run starts it at 0.
    RuxUtils::InterlockedCounter progress;

    /// Takes one counted hold on the library's manager, which the first non-null `manager`
    /// becomes. True only when that very manager was held already.
    static bool setThreadManager(RuxUtils::ThreadManager* manager);

    /// Drops one hold. With the last one every instance, none of which may be running, lets go of
    /// its jobs and of the manager.
    static void releaseThreadManager();

    /// Null when the library has none.
    static RuxUtils::ThreadManager* getThreadManager();

private:
    friend class Job;

    void unregister();
    int resolveThreadCount(int threads);
    void makeParkedJobs(int count);
    void makeInlineJob();
    void runJobs(TMTJobProcHolderInterface* work, RuxUtils::ProgressCallback* callback);
    void execute(Job& job);
    void waitJobs();

    RuxUtils::ThreadManager* manager;
    ZorParallel* nextInstance = nullptr;
    /// `getName` as of the last set-up; the destructor can no longer ask a derived class.
    const char* cachedName = nullptr;

    Job* firstJob = nullptr;
    int jobsInChain = 0;
    /// When present it is the whole chain, and runs on the driving thread.
    std::optional<Job> inlineJob;

    std::unique_ptr<TMTJobProcHolderInterface> holder;
    TMTJobProcHolderInterface* currentWork = nullptr;
    RuxUtils::ProgressCallback* currentCallback = nullptr;
    std::atomic<bool> abortFlag = false;
    RuxUtils::InterlockedCounter turn;
    JobBarrier meeting{*this};
};

/// A `ZorParallel` for passes written as lambdas, which need no class of their own:
///
///     NamedParallel pass("MTFill");
///     pass.setupThreads(threads);
///     pass.splitRange(cellCount);
///     pass.runEach(callback, [&](Job& job) { fill(job.begin, job.end); });
class NamedParallel : public ZorParallel {
public:
    /// `name` must outlive the instance.
    explicit NamedParallel(const char* name) : passName(name) {}

    const char* getName() const override { return passName; }

private:
    const char* passName;
};

/// Shares [0, count) among `threads` jobs and calls `body(Job&)` for each; `job.owner` has the
/// progress counter, the abort test and the barrier. True when the run was aborted.
template <class Body>
bool parallelFor(const char* name, int64_t count, int threads, RuxUtils::ProgressCallback* callback,
                 Body&& body) {
    NamedParallel pass(name);
    pass.setupThreads(threads);
    pass.splitRange(count);
    pass.runEach(callback, body);
    return pass.checkAbort();
}

/// The same on the default number of threads, with no progress callback.
template <class Body>
bool parallelFor(const char* name, int64_t count, Body&& body) {
    return parallelFor(name, count, ZorParallel::allThreads, nullptr, body);
}

} // namespace ZORUtils

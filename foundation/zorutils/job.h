#pragma once

#include "foundation/ruxutils/heap.h"
#include "foundation/ruxutils/sync.h"
#include "foundation/ruxutils/thread_manager.h"

#include <cstdint>

namespace ZORUtils {

class ZorParallel;

/// One thread's share of a `ZorParallel` run. Between runs it stays parked on its worker.
class Job final : public RuxUtils::ThreadProcedure, public RuxUtils::HeapObject {
public:
    /// The job's indices are [begin, end); there may be none.
    int64_t begin = 0;
    int64_t length = 1;
    int64_t end = 0;
    /// The value given to `ZorParallel::run`.
    int32_t argument = 0;
    /// From 0 to the owner's `jobCount` - 1.
    int32_t index = 0;
    ZorParallel* owner = nullptr;

    /// Waits for this job's turn; turns go round in index order. True when the run was aborted
    /// first, in which case it is not this job's turn.
    bool waitTurn();

    /// Hands the turn to the next job. Does nothing unless this job has it.
    void passTurn();

    const char* getName() const override;

private:
    friend class ZorParallel;
    using Event = RuxUtils::Event;

    /// The job's life on its worker.
    void run(int64_t) override;

    bool dispatchOn(RuxUtils::ThreadManager& manager);
    void awaitExit(const char* ownerName);

    Job* next = nullptr;
    Event start;
    Event done;
    Event exit{Event::Reset::manual};
    Event exited;
    Event turnPassed;
};

/// Stands in for `ZorParallel::doParallelJob` as the work of each job.
class TMTJobProcHolderInterface : public RuxUtils::HeapObject {
public:
    virtual ~TMTJobProcHolderInterface() = default;
    virtual void doParallelJob(Job& job) = 0;
};

/// Makes a member function the work of each job.
template <class T>
class TMTJobProcHolder final : public TMTJobProcHolderInterface {
public:
    using Procedure = void (T::*)(Job&);

    TMTJobProcHolder(T* target, Procedure member) : object(target), procedure(member) {}

    void doParallelJob(Job& job) override {
        if (object) (object->*procedure)(job);
    }

private:
    T* object;
    Procedure procedure;
};

} // namespace ZORUtils

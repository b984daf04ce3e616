/*
 * Keeps a job on its worker between runs and lets jobs take turns. `run` sleeps until `start` or
 * `exit` is signalled, and answers each start with one `execute` and one `done`. The turn is the
 * index held in `owner->turn`; `turnPassed` merely wakes the job it names.
 */
#include "foundation/zorutils/job.h"

#include "foundation/zorutils/log.h"
#include "foundation/zorutils/parallel.h"

namespace ZORUtils {
namespace {

constexpr int turnPollMs = 1;
constexpr int promptExitMs = 100;

} // namespace

const char* Job::getName() const {
    return owner ? owner->getName() : "MTJobWithoutOwner";
}

bool Job::waitTurn() {
    while (owner && owner->turn.get() != index) {
        if (exit.wait(0) || owner->checkAbort()) return true;
        // The wait is short because an abort is noticed only by asking again.
        turnPassed.wait(turnPollMs);
    }
    return false;
}

void Job::passTurn() {
    if (!owner) return;
    // A job without a `next` hands the turn back to the first: 0, 1, 2, 0 with three jobs.
    Job& successor = next ? *next : *owner->firstJob;
    if (owner->turn.compareAndSet(index, successor.index)) successor.turnPassed.set();
}

bool Job::dispatchOn(RuxUtils::ThreadManager& manager) {
    return start.isValid() && done.isValid() && exit.isValid() && exited.isValid() && turnPassed.isValid() &&
           manager.runTaskOnThread(this, index, index) == RuxUtils::ThreadManager::dispatched;
}

void Job::run(int64_t) {
    // The first signal tells the set-up that the job has reached its worker.
    done.set();
    while (&Event::waitForEither(start, exit) == &start) {
        owner->execute(*this);
        done.set();
    }
    exited.set();
}

void Job::awaitExit(const char* ownerName) {
    if (exited.wait(promptExitMs)) return;
    logMessage("[ERROR] Job of %s did not exit properly!\n", ownerName);
    exited.wait();
}

} // namespace ZORUtils

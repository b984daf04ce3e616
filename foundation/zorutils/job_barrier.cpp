/*
 * Lets the jobs of a run meet by counting arrivals against the jobs still running; whoever
 * completes the count, by arriving or by leaving, opens the gate.
 */
#include "foundation/zorutils/job_barrier.h"

#include "foundation/zorutils/parallel.h"

namespace ZORUtils {

using RuxUtils::CriticalSectionLock;

void JobBarrier::reset(int jobCount) {
    running = jobCount;
    waiting = 0;
}

bool JobBarrier::arriveAndWait() {
    Gate& gate = arrive();
    gate.open.wait();
    return gate.aborted;
}

JobBarrier::Gate& JobBarrier::arrive() {
    const CriticalSectionLock guard(lock);
    Gate& gate = gates[currentGate];
    ++waiting;
    openIfAllArrived();
    return gate;
}

void JobBarrier::leave() {
    const CriticalSectionLock guard(lock);
    --running;
    // With three jobs running and two waiting, the third one's leaving makes it two of two.
    if (waiting > 0) openIfAllArrived();
}

void JobBarrier::openIfAllArrived() {
    if (waiting < running) return;
    Gate& gate = gates[currentGate];
    currentGate = 1 - currentGate;
    waiting = 0;
    // Every job is here, so none is left behind at the other gate.
    gates[currentGate].open.reset();
    // Set before the gate opens, since the waiting jobs read it without the lock.
    gate.aborted = owner.checkAbort();
    gate.open.set();
}

} // namespace ZORUtils

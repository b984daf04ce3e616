#pragma once

#include "foundation/ruxutils/sync.h"

namespace ZORUtils {

class ZorParallel;

/// Where the jobs of a run meet, any number of times. The last one to arrive asks whether the run
/// is aborted, and all of them get that one answer.
class JobBarrier {
public:
    explicit JobBarrier(ZorParallel& parallel) : owner(parallel) {}

    bool isValid() const { return gates[0].open.isValid() && gates[1].open.isValid(); }

    /// Prepares for a run. No job may be running.
    void reset(int jobCount);

    /// Waits for the other jobs. True when the run is aborted.
    bool arriveAndWait();

    /// Counts out a job that has finished, so that the others do not wait for it.
    void leave();

private:
    struct Gate {
        RuxUtils::Event open{RuxUtils::Event::Reset::manual};
        bool aborted = false;
    };

    Gate& arrive();
    void openIfAllArrived();

    ZorParallel& owner;
    RuxUtils::CriticalSection lock{RuxUtils::CriticalSection::spinning};
    // Meetings use the gates in turn, so that a quick job cannot slip through one still open.
    Gate gates[2];
    int currentGate = 0;
    int running = 0;
    int waiting = 0;
};

} // namespace ZORUtils

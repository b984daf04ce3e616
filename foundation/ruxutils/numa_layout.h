#pragma once

#include "foundation/os/cpu_topology.h"
#include "foundation/ruxutils/grow_table.h"

namespace RuxUtils {

struct NumaNodeEntry {
    os::ProcessorSet processors;
    /// The processors of this node and of all the nodes before it.
    uint32_t runningTotal = 0;
};

/// Packs the threads of a run onto NUMA nodes: it fills one node before the next, and starts over
/// after the last processor. "RUXO_USE_THREAD_AFFINITY" at 0 switches that off, and
/// "RUXO_USE_CPU_GROUPS" at 0 keeps it to one processor group; both are read at construction.
class NumaLayout {
public:
    explicit NumaLayout(os::CpuTopology& machine);

    /// Asks the system for its nodes, the first time only. Not thread-safe.
    void discoverNodes();

    /// Pins the thread of that index to its node. With fewer than two nodes it does nothing.
    void pin(os::Thread& thread, int threadIndex) const;

    void unpin(os::Thread& thread) const { topology.unpin(thread); }

private:
    static constexpr int tableStep = 100;

    bool readNodes(os::GroupReach nodeReach);

    os::CpuTopology& topology;
    const bool enabled;
    const os::GroupReach reach;
    bool discovered = false;
    /// Only the nodes that have processors.
    GrowTable<NumaNodeEntry> nodes{tableStep};
};

/// What `getDefaultThreadCount` would be on `topology`, in the present environment.
int countDefaultThreads(const os::CpuTopology& topology);

} // namespace RuxUtils

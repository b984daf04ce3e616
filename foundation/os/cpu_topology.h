#pragma once

#include "foundation/os/thread.h"

#include <cstdint>
#include <span>

namespace os {

/// Some of the up to 64 processors of one processor group.
struct ProcessorSet {
    uint16_t group = 0;
    uint64_t mask = 0;
};

/// Whether a call sees every processor group, or only the one that the process lives in.
enum class GroupReach { allGroups, ownGroup };

/// The machine's processors, and the placing of threads on them.
class CpuTopology {
public:
    /// The machine that this process runs on.
    static CpuTopology& system();

    /// The processors of the process's own group; at least 1.
    virtual int processorCount() const = 0;

    /// Returns the number of NUMA nodes, 0 when the system does not tell, and fills in as many as
    /// `nodes` holds. With `ownGroup` they are cut down to the processors the process may use.
    virtual int numaNodes(GroupReach reach, std::span<ProcessorSet> nodes) const = 0;

    /// Confines a running thread to `processors`.
    virtual void pin(Thread& thread, ProcessorSet processors, GroupReach reach) = 0;

    /// Lets a running thread use all the processors of the process again.
    virtual void unpin(Thread& thread) = 0;

protected:
    ~CpuTopology() = default;
};

} // namespace os

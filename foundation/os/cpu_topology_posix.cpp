// Linux numbers its processors in one row. Here each run of 64 makes a group, and a NUMA node that
// spans several groups counts once for each, as it does on Windows.
#include "foundation/os/cpu_topology.h"

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace os {
namespace {

constexpr int groupSize = 64;
constexpr int groupCount = CPU_SETSIZE / groupSize;

cpu_set_t processAffinity() {
    cpu_set_t allowed{};
    sched_getaffinity(getpid(), sizeof allowed, &allowed);
    return allowed;
}

/// Reads a list such as "0-3,8,10-11". A file that is missing lists nothing.
cpu_set_t readNumberList(const char* path) {
    cpu_set_t numbers{};
    std::FILE* file = std::fopen(path, "re");
    if (!file) return numbers;
    unsigned first = 0, last = 0;
    for (int fields; (fields = std::fscanf(file, "%u-%u", &first, &last)) > 0; std::fgetc(file))
        for (unsigned n = first; n <= (fields == 2 ? last : first) && n < CPU_SETSIZE; ++n)
            CPU_SET(n, &numbers);
    std::fclose(file);
    return numbers;
}

cpu_set_t usableProcessorsOfNode(int node) {
    char path[64];
    std::snprintf(path, sizeof path, "/sys/devices/system/node/node%d/cpulist", node);
    const cpu_set_t allowed = processAffinity();
    cpu_set_t processors = readNumberList(path);
    CPU_AND(&processors, &processors, &allowed);
    return processors;
}

uint64_t maskOfGroup(const cpu_set_t& processors, int group) {
    uint64_t mask = 0;
    for (int bit = 0; bit < groupSize; ++bit)
        if (CPU_ISSET(group * groupSize + bit, &processors)) mask |= uint64_t{1} << bit;
    return mask;
}

class LinuxTopology final : public CpuTopology {
public:
    int processorCount() const override {
        const cpu_set_t allowed = processAffinity();
        return std::max(CPU_COUNT(&allowed), 1);
    }

    // A Linux process is not confined to one group, so every reach sees them all.
    int numaNodes(GroupReach, std::span<ProcessorSet> nodes) const override {
        const cpu_set_t online = readNumberList("/sys/devices/system/node/online");
        size_t count = 0;
        for (int node = 0; node < CPU_SETSIZE; ++node) {
            if (!CPU_ISSET(node, &online)) continue;
            const cpu_set_t processors = usableProcessorsOfNode(node);
            for (uint16_t group = 0; group < groupCount; ++group) {
                const uint64_t mask = maskOfGroup(processors, group);
                if (mask == 0) continue;
                if (count < nodes.size()) nodes[count] = {group, mask};
                ++count;
            }
        }
        return int(count);
    }

    void pin(Thread& thread, ProcessorSet processors, GroupReach) override {
        cpu_set_t allowed{};
        for (int bit = 0; bit < groupSize; ++bit)
            if (processors.mask >> bit & 1) CPU_SET(processors.group * groupSize + bit, &allowed);
        pthread_setaffinity_np(thread.nativeHandle(), sizeof allowed, &allowed);
    }

    void unpin(Thread& thread) override {
        const cpu_set_t allowed = processAffinity();
        pthread_setaffinity_np(thread.nativeHandle(), sizeof allowed, &allowed);
    }
};

} // namespace

CpuTopology& CpuTopology::system() {
    static LinuxTopology topology;
    return topology;
}

} // namespace os

/*
 * Answers processor and NUMA questions through the Windows API and places threads by affinity
 * masks. Calls that may be missing are looked up by name in kernel32 when the single topology
 * object is built, and their pointers are tested before use. The reach picks the path: all groups
 * go through group-aware calls, the own group through plain masks cut down to the process's
 * affinity.
 */
#include "foundation/os/cpu_topology.h"

#include "foundation/os/module.h"

#include <windows.h>

#include <cstdlib>
#include <memory>

namespace os {
namespace {

/// The calls that not every Windows offers; each is null when it is missing.
struct OptionalCalls {
    // Must stay the first member: members are initialised in order, and the lookups below read it.
    ModuleHandle kernel = findLoadedModule("kernel32.dll");

    template <class Function>
    Function* find(const char* name) const {
        return findFunction<Function>(kernel, name);
    }

    decltype(&GetNumaHighestNodeNumber) highestNode =
        find<decltype(GetNumaHighestNodeNumber)>("GetNumaHighestNodeNumber");
    decltype(&GetNumaNodeProcessorMask) nodeMask =
        find<decltype(GetNumaNodeProcessorMask)>("GetNumaNodeProcessorMask");
    decltype(&GetLogicalProcessorInformationEx) processorInformation =
        find<decltype(GetLogicalProcessorInformationEx)>("GetLogicalProcessorInformationEx");
    decltype(&SetThreadGroupAffinity) setGroupAffinity =
        find<decltype(SetThreadGroupAffinity)>("SetThreadGroupAffinity");
};

/// 0 when the system does not tell, as for a process whose threads lie in several groups.
DWORD_PTR processAffinity() {
    DWORD_PTR process = 0, machine = 0;
    return GetProcessAffinityMask(GetCurrentProcess(), &process, &machine) ? process : 0;
}

class WindowsTopology final : public CpuTopology {
public:
    int processorCount() const override {
        SYSTEM_INFO information;
        GetSystemInfo(&information);
        return int(information.dwNumberOfProcessors);
    }

    int numaNodes(GroupReach reach, std::span<ProcessorSet> nodes) const override {
        return reach == GroupReach::allGroups ? nodesOfAllGroups(nodes) : nodesOfOwnGroup(nodes);
    }

    void pin(Thread& thread, ProcessorSet processors, GroupReach reach) override {
        const auto handle = HANDLE(thread.nativeHandle());
        if (reach == GroupReach::allGroups && calls.setGroupAffinity) {
            const GROUP_AFFINITY affinity{processors.mask, processors.group, {}};
            calls.setGroupAffinity(handle, &affinity, nullptr);
        } else {
            // A plain mask carries no group number, so the one in `processors` is not used here;
            // `nodesOfOwnGroup` leaves it at 0.
            SetThreadAffinityMask(handle, processors.mask);
        }
    }

    void unpin(Thread& thread) override {
        // When the affinity is unknown, the thread keeps the mask it has.
        if (const DWORD_PTR allowed = processAffinity())
            SetThreadAffinityMask(HANDLE(thread.nativeHandle()), allowed);
    }

private:
    int nodesOfAllGroups(std::span<ProcessorSet> nodes) const {
        using Record = SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX;
        if (!calls.processorInformation) return 0;
        DWORD bytes = 0;
        // This call has no buffer and is meant to fail; it leaves the needed size in `bytes`.
        calls.processorInformation(RelationNumaNode, nullptr, &bytes);
        const std::unique_ptr<char, decltype(&std::free)> buffer(static_cast<char*>(std::malloc(bytes)),
                                                                 std::free);
        const auto recordAt = [&](DWORD offset) { return reinterpret_cast<Record*>(buffer.get() + offset); };
        if (!buffer || !calls.processorInformation(RelationNumaNode, recordAt(0), &bytes)) return 0;

        size_t count = 0;
        // Records differ in length, so the Size of each leads to the next. Counting goes on when
        // `nodes` is full: with 3 nodes and room for 2, two are filled in and 3 is returned.
        for (DWORD offset = 0; offset < bytes; offset += recordAt(offset)->Size, ++count) {
            const GROUP_AFFINITY& affinity = recordAt(offset)->NumaNode.GroupMask;
            if (count < nodes.size()) nodes[count] = {affinity.Group, affinity.Mask};
        }
        return int(count);
    }

    int nodesOfOwnGroup(std::span<ProcessorSet> nodes) const {
        const DWORD_PTR allowed = processAffinity();
        ULONG highest = 0;
        if (!allowed || !calls.highestNode || !calls.nodeMask || !calls.highestNode(&highest)) return 0;
        for (ULONG node = 0; node <= highest; ++node) {
            ULONGLONG mask = 0;
            if (!calls.nodeMask(UCHAR(node), &mask)) return 0;
            // The node number is the index, so a node without usable processors keeps its place
            // with an empty mask: 0xF0 cut down by an allowed 0x0F gives 0.
            if (node < nodes.size()) nodes[node] = {.mask = mask & allowed};
        }
        // Nodes are numbered from 0, so a highest node of 1 means 2 nodes.
        return int(highest + 1);
    }

    const OptionalCalls calls;
};

} // namespace

CpuTopology& CpuTopology::system() {
    static WindowsTopology topology;
    return topology;
}

} // namespace os

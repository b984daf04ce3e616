/*
 * Reads the NUMA nodes into a table of running processor totals and uses it to spread threads over
 * them. The environment settings are read at construction, but the table stays empty until
 * `discoverNodes` has run, and until then `pin` does nothing. The default thread count comes from
 * a setting, else from the nodes, else from the system's processor count.
 */
#include "foundation/ruxutils/numa_layout.h"

#include "foundation/os/environment.h"
#include "foundation/ruxutils/thread_manager.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace RuxUtils {
namespace {

using os::GroupReach;

constexpr size_t settingCapacity = 256;

/// Empty when the variable is unset; 0 when it does not begin with a number.
std::optional<int> decimalSetting(const char* variable) {
    char text[settingCapacity];
    if (!os::getEnvironment(variable, text)) return std::nullopt;
    // Clamping before the cast keeps large values in range: 3000000000 gives 2147483647.
    return int(std::clamp<long long>(std::strtoll(text, nullptr, 10), INT_MIN, INT_MAX));
}

bool affinityIsEnabled() {
    // An unset variable differs from 0 and so leaves affinity on, while text without a leading
    // number reads as 0 and turns it off.
    return decimalSetting("RUXO_USE_THREAD_AFFINITY") != 0;
}

GroupReach configuredReach() {
    char text[settingCapacity];
    // Stays 1 when the variable is unset or holds no number. `%i` also reads hexadecimal and
    // octal.
    int value = 1;
    if (os::getEnvironment("RUXO_USE_CPU_GROUPS", text)) std::sscanf(text, "%i", &value);
    return value != 0 ? GroupReach::allGroups : GroupReach::ownGroup;
}

/// Empty when the system does not tell, or memory is short.
GrowTable<os::ProcessorSet> queryNodes(const os::CpuTopology& topology, GroupReach reach) {
    GrowTable<os::ProcessorSet> nodes;
    // The first call passes no room and yields the count; the second fills the table, and its
    // result trims it.
    if (nodes.setExactCount(topology.numaNodes(reach, {})))
        nodes.truncate(topology.numaNodes(reach, {nodes.begin(), nodes.end()}));
    return nodes;
}

} // namespace

NumaLayout::NumaLayout(os::CpuTopology& machine)
    : topology(machine), enabled(affinityIsEnabled()), reach(configuredReach()) {}

void NumaLayout::discoverNodes() {
    // Marked before the work, so a failed attempt is not repeated.
    if (std::exchange(discovered, true) || !enabled) return;
    if (reach == GroupReach::ownGroup || !readNodes(GroupReach::allGroups)) readNodes(GroupReach::ownGroup);
}

bool NumaLayout::readNodes(GroupReach nodeReach) {
    uint32_t total = 0;
    for (const os::ProcessorSet& processors : queryNodes(topology, nodeReach)) {
        total += uint32_t(std::popcount(processors.mask));
        // A failed append drops the whole table, since a partial one would crowd all threads onto
        // the first nodes.
        if (processors.mask == 0 || nodes.append({processors, total})) continue;
        nodes.clear();
        break;
    }
    return !nodes.empty();
}

void NumaLayout::pin(os::Thread& thread, int threadIndex) const {
    // Also keeps the modulo below from dividing by zero on an empty table.
    if (nodes.count() < 2) return;
    const uint32_t position = uint32_t(threadIndex) % nodes.last().runningTotal;
    // Finds the first total above the position. With two nodes of 8 the totals are 8 and 16:
    // thread 7 goes to the first node, 8 to the second, and 16 wraps to the first.
    const auto* node = std::ranges::upper_bound(nodes, position, {}, &NumaNodeEntry::runningTotal);
    topology.pin(thread, node->processors, reach);
}

int countDefaultThreads(const os::CpuTopology& topology) {
    int count = decimalSetting("RUXO_NUM_THREADS").value_or(0);
    if (count > 0) return count;

    // Drops a negative setting before the sum.
    count = 0;
    if (affinityIsEnabled())
        for (const os::ProcessorSet& node : queryNodes(topology, GroupReach::allGroups))
            count += std::popcount(node.mask);
    return count > 0 ? count : topology.processorCount();
}

int getDefaultThreadCount() {
    static const int count = countDefaultThreads(os::CpuTopology::system());
    return count;
}

} // namespace RuxUtils

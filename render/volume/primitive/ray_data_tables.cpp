/*
 * Makes, recycles and hands out the per-thread ray entries. Tables for slots and depths grow on
 * demand, and an entry once allocated is reused by later rays.
 */
#include "render/volume/primitive/ray_data_tables.h"

#include "foundation/zorutils/log.h"

namespace {

/// The element at `index`, for which the table grows if need be; null when it cannot.
template <typename T>
T* reach(RuxUtils::GrowTable<T>& table, int index) {
    // For index 5 in a table of 3, the count becomes 6.
    return index < table.count() || table.setCount(index + 1) ? &table[index] : nullptr;
}

} // namespace

bool RayDataTables::create(int threadCount) {
    return threads.allocate(static_cast<size_t>(std::max(threadCount, 1)));
}

bool RayDataTables::reset(int threadCount) {
    // Too few threads means building everything anew; otherwise clearing the flags is enough, and
    // the allocated entries are kept.
    if (threads.empty() || std::cmp_less(threads.count(), threadCount)) return create(threadCount);
    for (SlotTable& slots : threads) {
        for (DepthTable& depths : slots) {
            for (const auto& entry : depths) {
                if (entry) entry->stored = false;
            }
        }
    }
    return true;
}

RayDataCacheEntry* RayDataTables::claim(const RuxUtils::RuxoContext& context) {
    const auto thread = static_cast<size_t>(context.thread->threadIndex);
    if (thread >= threads.count()) return nullptr;
    DepthTable* depths = reach(threads[thread], context.slot);
    auto* entry = depths ? reach(*depths, context.depth) : nullptr;
    // The table holds pointers, so growing it moves those and leaves entries in use where they
    // are.
    if (entry && !*entry) entry->reset(new RayDataCacheEntry);
    if (!entry || !*entry) {
        logMessage("[WARNING] Not enough memory for a ray! It will miss the volume.\n");
        return nullptr;
    }
    (*entry)->stored = false;
    return entry->get();
}

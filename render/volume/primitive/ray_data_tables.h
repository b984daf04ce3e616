#pragma once

#include "foundation/ruxutils/grow_table.h"
#include "foundation/zorutils/new_array.h"
#include "render/volume/primitive/ray_data.h"

struct RayDataCacheEntry : HeapObject {
    /// That of the ray that `data` belongs to; it means nothing unless `stored` is set.
    uint32_t serial = 0;
    bool stored = false;
    RayData data;

    void store(const RuxUtils::RuxoContext& context) {
        serial = context.serial;
        stored = true;
    }
};

/// The rays that are crossing one volume, by their contexts' thread, slot and depth. Each thread touches
/// only its own entries, so there is no lock. An entry never moves: it is marched in place, while the rays
/// that light it add entries of their own.
class RayDataTables {
public:
    /// For the start of a render: drops all entries. False, and no tables, when memory runs out.
    bool create(int threadCount);
    /// For the start of a frame: forgets every ray, and makes the tables if those threads have none.
    bool reset(int threadCount);
    void clear() { threads.clear(); }

    /// What has been stored for the context's ray, or null. Serial 0 matches any ray.
    RayDataCacheEntry* find(const RuxUtils::RuxoContext& context) {
        const auto thread = static_cast<size_t>(context.thread->threadIndex);
        if (thread >= threads.count() || context.slot >= threads[thread].count()) return nullptr;
        DepthTable& table = threads[thread][context.slot];
        RayDataCacheEntry* entry = context.depth < table.count() ? table[context.depth].get() : nullptr;
        return entry && entry->stored && (context.serial == 0 || context.serial == entry->serial) ? entry
                                                                                                  : nullptr;
    }

    /// The entry for the context's ray, taken from whichever ray had it and not yet stored. Null without
    /// tables or memory.
    RayDataCacheEntry* claim(const RuxUtils::RuxoContext& context);

private:
    using DepthTable = RuxUtils::GrowTable<std::unique_ptr<RayDataCacheEntry>>;
    using SlotTable = RuxUtils::GrowTable<DepthTable>;

    ZORUtils::OwnedArray<SlotTable> threads;
};

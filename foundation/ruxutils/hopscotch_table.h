#pragma once

#include "foundation/ruxutils/alloc_buffer.h"
#include "foundation/ruxutils/lookup3.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>

namespace RuxUtils {

/// An open-addressing hash table that keeps every entry within a short range of its home slot. It
/// holds no lock. `Entry` is plain packed bytes with a member `std::string_view key() const`.
/// Inserting and erasing move the entries.
template <class Entry>
class HopscotchTable {
    static_assert(std::is_trivially_copyable_v<Entry> && alignof(Entry) == 1);

public:
    HopscotchTable() { rehash(initialCapacity()); }
    ~HopscotchTable() { heapFree(slots); }
    HopscotchTable(const HopscotchTable&) = delete;
    HopscotchTable& operator=(const HopscotchTable&) = delete;

    int32_t count() const { return used; }
    /// 0 when there has been no memory for the slots; the table then behaves as an empty one.
    uint32_t capacity() const { return slotCount; }

    /// Null when the key is absent.
    Entry* find(std::string_view key) const {
        const uint32_t index = indexOf(key);
        return index < slotCount ? &slots[index].entry : nullptr;
    }

    /// Adds an entry whose key is absent and returns its place; null when memory is short.
    Entry* insert(const Entry& entry) {
        if ((!slots || load() > maxLoad) && !rehash(slots ? 2 * slotCount : initialCapacity()))
            return nullptr;
        Entry* placed = place(entry, Crowding::grow);
        ++used;
        return placed;
    }

    /// False when the key is absent. A table that has become sparse shrinks.
    bool erase(std::string_view key) {
        const uint32_t index = indexOf(key);
        if (index == slotCount) return false;
        closeGap(index);
        --used;
        if (load() < minLoad && slotCount / 2 >= initialCapacity()) rehash(slotCount / 2);
        return true;
    }

    /// Forgets every entry and goes back to the first capacity, if memory allows.
    void reset() {
        std::fill_n(slots, slotCount, Slot{});
        used = 0;
        probeRange = probeStep;
        if (slotCount != initialCapacity()) rehash(initialCapacity());
    }

    /// Calls `visit(Entry&)` in slot order.
    template <class Visitor>
    void forEach(Visitor visit) const {
        for (Slot& slot : std::span(slots, slotCount))
            if (!slot.empty) visit(slot.entry);
    }

private:
    struct Slot {
        Entry entry = {};
        bool empty = true;
    };

    /// What to do when no entry can make way for a new one.
    enum class Crowding { grow, widenOnly };

    static constexpr uint32_t smallestCapacity = 8;
    static constexpr uint32_t probeStep = 4;
    /// From this range and load on, growing is better than widening the range any further.
    static constexpr uint32_t wideRange = 32;
    static constexpr float crowdedLoad = 0.5f;

    uint32_t initialCapacity() const {
        uint32_t size = smallestCapacity;
        while (float(size) * maxLoad < float(initialSize)) size *= 2;
        return size;
    }

    float load() const { return float(used) / float(slotCount); }
    uint32_t wrap(uint32_t index) const { return index & (slotCount - 1); }
    uint32_t homeOf(std::string_view key) const { return wrap(hashlittle(key)); }

    /// How far `target` lies after the home of the entry in slot `index`.
    uint32_t distanceFromHome(uint32_t index, uint32_t target) const {
        return wrap(target - homeOf(slots[index].entry.key()));
    }

    /// `slotCount` when the key is absent.
    uint32_t indexOf(std::string_view key) const {
        uint32_t index = homeOf(key);
        for (uint32_t step = 0; slots && step < probeRange && !slots[index].empty; ++step) {
            if (slots[index].entry.key() == key) return index;
            index = wrap(index + 1);
        }
        return slotCount;
    }

    Entry* place(const Entry& entry, Crowding crowding) {
        const uint32_t home = homeOf(entry.key());
        uint32_t gap = home;
        while (!slots[gap].empty) gap = wrap(gap + 1);

        while (wrap(gap - home) >= probeRange) {
            if (moveCloser(gap)) continue;
            const bool tooCrowded =
                crowding == Crowding::grow && probeRange >= wideRange && load() >= crowdedLoad;
            if (tooCrowded && rehash(2 * slotCount)) return place(entry, crowding);
            probeRange += probeStep;
        }
        slots[gap] = {entry, false};
        return &slots[gap].entry;
    }

    /// Moves the empty slot `gap` backwards, by filling it with the farthest entry that may go there.
    bool moveCloser(uint32_t& gap) {
        for (uint32_t back = probeRange - 1; back > 0; --back) {
            const uint32_t candidate = wrap(gap - back);
            if (distanceFromHome(candidate, gap) >= probeRange) continue;
            slots[gap] = std::exchange(slots[candidate], {});
            gap = candidate;
            return true;
        }
        return false;
    }

    /// Empties slot `gap`, and pulls back the entries that a search would no longer reach.
    void closeGap(uint32_t gap) {
        slots[gap] = {};
        for (uint32_t later = wrap(gap + 1); !slots[later].empty && wrap(later - gap) < probeRange;
             later = wrap(later + 1)) {
            if (distanceFromHome(later, later) < wrap(later - gap)) continue;
            slots[gap] = std::exchange(slots[later], {});
            gap = later;
        }
    }

    /// False, with the table as it was, when memory is short.
    bool rehash(uint32_t newCapacity) {
        auto* fresh = newCapacity != 0 ? allocBuffer<Slot>(newCapacity) : nullptr;
        if (!fresh) return false;
        std::fill_n(fresh, newCapacity, Slot{});
        const std::span old(std::exchange(slots, fresh), std::exchange(slotCount, newCapacity));
        probeRange = probeStep;
        for (const Slot& slot : old)
            if (!slot.empty) place(slot.entry, Crowding::widenOnly);
        heapFree(old.data());
        return true;
    }

    // The renderer reads these fields of a tag map, so the settings are not constants.
    Slot* slots = nullptr;
    uint32_t slotCount = 0;
    int32_t used = 0;
    uint32_t probeRange = probeStep;
    float minLoad = 0.25f;
    float maxLoad = 0.8f;
    uint32_t initialSize = 10;
};

} // namespace RuxUtils

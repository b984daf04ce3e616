#pragma once

#include "foundation/ruxutils/heap.h"

#include <cstdint>
#include <memory>
#include <span>
#include <utility>

/// Hands out slots in order from blocks of 1 MiB that start on a cache line. Slots are only freed all at
/// once. Both the library and the main plug-in fill and free these pools.
template <typename Slot>
class NodeBlockPool {
public:
    NodeBlockPool() = default;
    NodeBlockPool(const NodeBlockPool&) = delete;
    NodeBlockPool& operator=(const NodeBlockPool&) = delete;
    ~NodeBlockPool() { clear(); }

    /// A value-initialised slot, or null when memory is short.
    Slot* allocate() {
        if ((!current || current->used == slotBytes / sizeof(Slot)) && !addBlock()) return nullptr;
        ++slotCount;
        return std::construct_at(current->slots + current->used++);
    }

    int64_t count() const { return slotCount; }

    /// Calls `visit` with each slot, in the order in which they were handed out.
    template <typename Visit>
    void forEach(Visit visit) const {
        for (const Block* block = first; block; block = block->next)
            for (const Slot& slot : std::span(block->slots, block->used)) visit(slot);
    }

    void clear() {
        while (first) RuxUtils::heapFree(std::exchange(first, first->next));
        current = nullptr;
        reserved[0] = reserved[1] = slotCount = bytes = 0;
    }

private:
    struct Block {
        Block* next;
        Block* previous;
        size_t used;
        Slot* slots;
    };

    static constexpr size_t slotBytes = size_t{1} << 20;
    static constexpr size_t alignment = 64;
    static constexpr size_t blockBytes = sizeof(Block) + alignment + slotBytes;

    bool addBlock() {
        auto* block = static_cast<Block*>(RuxUtils::heapAlloc(blockBytes));
        if (!block) return false;
        void* slots = block + 1;
        size_t room = alignment + slotBytes;
        *block = {nullptr, current, 0, static_cast<Slot*>(std::align(alignment, slotBytes, slots, room))};
        (current ? current->next : first) = block;
        current = block;
        bytes += blockBytes;
        return true;
    }

    Block* first = nullptr;
    Block* current = nullptr;
    int64_t reserved[2] = {};
    int64_t slotCount = 0;
    int64_t bytes = 0;
};

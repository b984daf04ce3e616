#pragma once

#include "foundation/ruxutils/alloc_buffer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>

namespace RuxUtils {

namespace SequenceDetail {

inline constexpr char outOfMemoryText[] = "[SequenceDetail::Block] Could not allocate memory";

/// Throws an `ExceptionMsg` with `outOfMemoryText`.
[[noreturn]] void throwOutOfMemory();

/// A run of elements on the module heap, all constructed when the block is made.
template <class T>
struct Block {
    Block* next = nullptr;
    Block* previous = nullptr;
    int32_t used = 0;
    int32_t capacity = 0;
    T* elements = nullptr;

    /// Null when memory is short.
    static Block* create(int32_t capacity) {
        void* node = heapAlloc(sizeof(Block));
        T* elements = node ? allocBuffer<T>(size_t(capacity)) : nullptr;
        if (!elements) {
            heapFree(node);
            return nullptr;
        }
        std::uninitialized_default_construct_n(elements, capacity);
        return ::new (node) Block{.capacity = capacity, .elements = elements};
    }

    /// Destroys the elements, last first, and frees the block.
    static void destroy(Block* block) {
        for (int32_t i = block->capacity; i-- > 0;) std::destroy_at(block->elements + i);
        heapFree(block->elements);
        heapFree(block);
    }

    int32_t room() const { return capacity - used; }
    size_t byteCount() const { return sizeof(Block) + bytesOf<T>(size_t(capacity)); }
};

} // namespace SequenceDetail

/// A growing sequence whose elements never move. It is not thread-safe.
template <class T, int32_t blockSize>
class SequenceST {
    using Block = SequenceDetail::Block<T>;

public:
    SequenceST() = default;
    ~SequenceST() { freeMemory(); }
    SequenceST(const SequenceST&) = delete;
    SequenceST& operator=(const SequenceST&) = delete;

    int64_t count() const { return elementCount; }

    /// The memory held, in use or spare.
    size_t byteCount() const { return bytesHeld; }

    /// Adds `n` adjacent elements and returns the first; null when memory is short. They are
    /// default-constructed, unless `clear` has recycled them.
    T* tryAppend(int32_t n = 1) {
        if ((!current || current->room() < n) && !addBlock(n)) return nullptr;
        T* added = current->elements + current->used;
        current->used += n;
        elementCount += n;
        return added;
    }

    /// Like `tryAppend`, but throws an `ExceptionMsg` when memory is short.
    T* append(int32_t n = 1) {
        if (T* added = tryAppend(n)) return added;
        SequenceDetail::throwOutOfMemory();
    }

    /// The first element that `matches`, or null.
    template <class Predicate>
    T* findIf(Predicate matches) {
        for (Block* block = first; block; block = block->next)
            for (T& element : std::span(block->elements, size_t(block->used)))
                if (matches(element)) return &element;
        return nullptr;
    }

    template <class Visitor>
    void forEach(Visitor visit) {
        findIf([&](T& element) {
            visit(element);
            return false;
        });
    }

    /// Empties the sequence but keeps its blocks, elements and all, for later additions.
    void clear() {
        while (Block* block = first) {
            first = block->next;
            block->used = 0;
            block->next = std::exchange(spare, block);
        }
        current = nullptr;
        elementCount = 0;
    }

    /// Empties the sequence and frees its blocks.
    void freeMemory() {
        clear();
        while (spare) Block::destroy(std::exchange(spare, spare->next));
        bytesHeld = 0;
    }

private:
    Block* takeSpare(int32_t n) {
        for (Block** link = &spare; *link; link = &(*link)->next)
            if ((*link)->room() >= n) return std::exchange(*link, (*link)->next);
        return nullptr;
    }

    bool addBlock(int32_t n) {
        Block* block = takeSpare(n);
        if (!block) {
            block = Block::create(std::max(blockSize, n));
            if (!block) return false;
            bytesHeld += block->byteCount();
        }
        block->next = nullptr;
        block->previous = current;
        (current ? current->next : first) = block;
        current = block;
        return true;
    }

    Block* first = nullptr;
    Block* spare = nullptr;
    Block* current = nullptr;
    int64_t elementCount = 0;
    size_t bytesHeld = 0;
};

} // namespace RuxUtils

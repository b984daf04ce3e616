#pragma once

#include "foundation/ruxutils/heap.h"
#include "foundation/zorutils/log.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

/// The temporary records of one ray. The first `blockSize` lie in the pool itself, so that most rays never
/// touch the heap; all are freed together, with the pool.
template <typename T>
class RayPool {
    static_assert(std::is_trivially_destructible_v<T>);

public:
    static constexpr size_t blockSize = 16;

    // Written out, so that making a pool never clears its storage.
    RayPool() {}
    RayPool(const RayPool&) = delete;
    RayPool& operator=(const RayPool&) = delete;
    ~RayPool() {
        while (newest) RuxUtils::heapFree(std::exchange(newest, newest->older));
    }

    /// `count` new records in a row; null when memory runs out.
    T* allocate(size_t count) {
        if (count > room && !addBlock(std::max(count, blockSize))) return nullptr;
        T* const records = reinterpret_cast<T*>(unused);
        unused += count * recordSize;
        room -= count;
        std::uninitialized_value_construct_n(records, count);
        return records;
    }

private:
    // NOLINTNEXTLINE(bugprone-sizeof-expression): a record may be a pointer.
    static constexpr size_t recordSize = sizeof(T);

    /// A block's records follow it.
    struct alignas(16) Block {
        Block* older;
    };

    bool addBlock(size_t count) {
        void* const memory = RuxUtils::heapAlloc(sizeof(Block) + count * recordSize);
        if (!memory) {
            logMessage("[WARNING] Not enough memory for a ray! It will miss some volumes.\n");
            return false;
        }
        newest = new (memory) Block{newest};
        unused = reinterpret_cast<std::byte*>(newest + 1);
        room = count;
        return true;
    }

    alignas(T) std::byte inner[blockSize * recordSize];
    std::byte* unused = inner;
    size_t room = blockSize;
    Block* newest = nullptr;
};

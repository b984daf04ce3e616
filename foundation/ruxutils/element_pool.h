#pragma once

#include "foundation/ruxutils/block_sequence.h"

namespace RuxUtils {

/// A `T` with the link that chains it into its pool's free list.
template <class T>
struct PoolElement : T {
    PoolElement* nextFree = nullptr;
};

/// Lends out objects that are constructed once, a block at a time, and live as long as the pool.
/// It is not thread-safe: each thread keeps its own.
template <class T, int32_t blockSize = 10>
class ElementPool {
public:
    /// The object last given back, as it was left, or else a new one. Null when memory is short.
    T* take() {
        PoolElement<T>* element =
            freeList ? std::exchange(freeList, freeList->nextFree) : elements.tryAppend();
        if (element) ++lent;
        return element;
    }

    /// `object` must have come from this pool's `take`.
    void giveBack(T* object) {
        auto* element = static_cast<PoolElement<T>*>(object);
        element->nextFree = std::exchange(freeList, element);
        --lent;
    }

    /// The objects taken and not given back.
    int32_t lentCount() const { return lent; }

private:
    PoolElement<T>* freeList = nullptr;
    int32_t lent = 0;
    SequenceST<PoolElement<T>, blockSize> elements;
};

} // namespace RuxUtils

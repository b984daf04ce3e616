#pragma once

#include <cstddef>

/// Base of the objects that the host may delete. They live on the host's heap, and `new` yields null when
/// memory runs out.
struct MaxHeapOperators {
    static void* operator new(size_t bytes) noexcept;
    static void operator delete(void* block) noexcept;
};

#pragma once

#include "foundation/ruxutils/aligned_memory.h"
#include "foundation/ruxutils/alloc_buffer.h"
#include "foundation/ruxutils/heap.h"
#include "foundation/zorutils/log.h"

#include <cstddef>
#include <memory>
#include <span>
#include <type_traits>
#include <utility>

namespace ZORUtils {

/// Whether `ZorArray` and `newArray` leave new elements of this type as the buffer holds them.
/// A plain record with member initialisers may opt in, so that sizing a grid touches no page.
template <typename T>
constexpr bool leavesSlotsUntouched = std::is_trivially_default_constructible_v<T>;

template <typename T>
void constructSlots(T* first, size_t count) {
    if constexpr (!leavesSlotsUntouched<T>) std::uninitialized_default_construct_n(first, count);
}

/// Whether elements of this type must start further apart than the heap aligns its blocks, as a record that
/// fills a cache line of its own does.
template <typename T>
constexpr bool isOverAligned = alignof(T) > alignof(std::max_align_t);

/// Room for `count` elements on the module heap, on their alignment; null when there is none.
template <typename T>
T* allocSlots(size_t count) {
    if constexpr (isOverAligned<T>) {
        static_assert(RuxUtils::blockAlignment % alignof(T) == 0, "Aligned blocks do not align so far.");
        return count <= size_t(PTRDIFF_MAX) / sizeof(T)
                   ? static_cast<T*>(RuxUtils::alignedMalloc(count * sizeof(T)))
                   : nullptr;
    } else {
        return RuxUtils::allocBuffer<T>(count);
    }
}

/// Frees what `allocSlots` gave. Null is accepted.
template <typename T>
void freeSlots(T* first) {
    if constexpr (isOverAligned<T>)
        RuxUtils::alignedFree(first);
    else
        RuxUtils::heapFree(first);
}

} // namespace ZORUtils

/// Makes `count` default-initialised elements on the module heap, each on its alignment, to be freed with
/// `deleteArray`.
/// On failure `out` is null and the result false; only a throwing constructor is logged.
template <typename T>
[[nodiscard]] bool newArray(T*& out, size_t count) {
    out = ZORUtils::allocSlots<T>(count);
    if (!out) return false;
    try {
        ZORUtils::constructSlots(out, count);
        return true;
    } catch (...) {
        ZORUtils::freeSlots(std::exchange(out, nullptr));
        logMessage("[ERROR] newArray failed to allocate %.0f\n", double(float(count)));
        return false;
    }
}

/// Destroys and frees the `count` elements that `newArray` made. Null is accepted.
template <typename T>
void deleteArray(T* elements, size_t count) {
    if (elements) std::destroy_n(elements, count);
    ZORUtils::freeSlots(elements);
}

namespace ZORUtils {

/// The owner of a `newArray` block: a fixed number of elements that never move.
template <typename T>
class OwnedArray {
public:
    OwnedArray() = default;
    OwnedArray(OwnedArray&& other) noexcept : block(std::exchange(other.block, {})) {}
    OwnedArray& operator=(OwnedArray&& other) noexcept {
        std::swap(block, other.block);
        return *this;
    }
    ~OwnedArray() { clear(); }

    /// Frees the old elements, then makes `n` new ones. The array is empty after a failure.
    [[nodiscard]] bool allocate(size_t n) {
        clear();
        T* elements = nullptr;
        if (!newArray(elements, n)) return false;
        block = {elements, n};
        return true;
    }

    void clear() {
        deleteArray(block.data(), block.size());
        block = {};
    }

    size_t count() const { return block.size(); }
    bool empty() const { return block.empty(); }
    T* data() { return block.data(); }
    const T* data() const { return block.data(); }
    T& operator[](size_t index) { return data()[index]; }
    const T& operator[](size_t index) const { return data()[index]; }
    T* begin() { return data(); }
    T* end() { return data() + count(); }
    const T* begin() const { return data(); }
    const T* end() const { return data() + count(); }
    std::span<T> span() { return block; }
    std::span<const T> span() const { return block; }

private:
    std::span<T> block;
};

} // namespace ZORUtils

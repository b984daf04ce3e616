#pragma once

#include "foundation/ruxutils/heap.h"
#include "foundation/zorutils/array_base.h"
#include "foundation/zorutils/log.h"
#include "foundation/zorutils/merge_sort.h"
#include "foundation/zorutils/new_array.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <type_traits>
#include <utility>

namespace ZORUtils {

/// Whether a newly obtained buffer is zero-filled. Slots that come back into use after a shrink
/// keep their old bytes in both kinds.
enum class BufferKind { plain, zeroed };

/// The growable array of the libraries, on the module heap. It holds no lock.
///
/// A growth that cannot get its memory returns false and leaves the array EMPTY, with no buffer.
/// Elements move as bytes, so they must not point into themselves; arrays of locks and events are
/// sized with `recreate`. New slots are default-initialised (see `leavesSlotsUntouched`).
template <typename T, typename Index = int, BufferKind kind = BufferKind::plain>
class ZorArray : public ZorArrayBase<T, Index> {
    using Base = ZorArrayBase<T, Index>;
    using Base::divisor;
    using Base::elements;
    using Base::slots;
    using Base::used;

public:
    ZorArray() = default;
    ~ZorArray() override { clear(); }

    /// A copy stays empty when memory runs out; `assign` reports that.
    ZorArray(const ZorArray& other) : Base() { (void)assign(other); }
    ZorArray& operator=(const ZorArray& other) {
        if (this != &other) (void)assign(other);
        return *this;
    }

    ZorArray(ZorArray&& other) noexcept : Base() { swap(other); }
    ZorArray& operator=(ZorArray&& other) noexcept {
        ZorArray(std::move(other)).swap(*this);
        return *this;
    }

    void swap(ZorArray& other) noexcept {
        std::swap(elements, other.elements);
        std::swap(used, other.used);
        std::swap(slots, other.slots);
        std::swap(divisor, other.divisor);
    }

    /// Makes room for `n` elements and spare slots, keeping the contents.
    [[nodiscard]] bool reserve(Index n) { return growTo(withSlack(n)); }
    /// Makes room for `n` elements and no more, keeping the contents.
    [[nodiscard]] bool reserveExact(Index n) { return growTo(n); }

    /// As `reserve`, but the array stays as it was when memory runs out. After it, growing to `n` cannot
    /// fail.
    [[nodiscard]] bool reserveOrKeep(Index n) { return n <= slots || moveToBuffer(withSlack(n)); }

    /// Sets the count, growing with spare slots. Shrinking keeps the buffer. A negative size is
    /// logged and refused, and leaves the array as it was.
    [[nodiscard]] bool setSize(Index n) { return resize(n, withSlack(n), constructSlots<T>); }
    /// As `setSize`, with the new slots copied from `fill`, which is not an element of this array.
    [[nodiscard]] bool setSize(Index n, const T& fill) { return resize(n, withSlack(n), filler(fill)); }
    /// As `setSize`, but the array stays as it was when memory runs out.
    [[nodiscard]] bool resizeOrKeep(Index n) { return reserveOrKeep(n) && setSize(n); }
    /// As `setSize`, for a final size: a growth adds no spare slots.
    [[nodiscard]] bool setExactSize(Index n) { return resize(n, n, constructSlots<T>); }
    [[nodiscard]] bool setExactSize(Index n, const T& fill) { return resize(n, n, filler(fill)); }

    /// Replaces the contents with `n` new elements. No element moves, so this suits locks.
    [[nodiscard]] bool recreate(Index n) {
        clear();
        if (!acceptsSize(n)) return false;
        if (n == 0) return true;
        elements = obtainBuffer(n);
        if (!elements) return false;
        constructSlots(elements, size_t(n));
        used = slots = n;
        return true;
    }

    /// Replaces the contents with copies of `source`, which lies outside this array.
    [[nodiscard]] bool assign(std::span<const T> source) {
        truncate(0);
        if (source.size() > size_t(maxIndex)) return failGrowth();
        return reserveExact(Index(source.size())) && appendAll(source);
    }

    /// Adds one element at the end. It may be a copy of an element of this array.
    [[nodiscard]] bool append(T value) {
        if (used == slots && !makeRoomFor(1)) return false;
        std::construct_at(elements + used++, std::move(value));
        return true;
    }

    /// As `append`, but the array stays as it was when memory runs out. For lists that own what they hold.
    [[nodiscard]] bool appendOrKeep(T value) {
        return used < maxIndex && reserveOrKeep(used + 1) && append(std::move(value));
    }

    /// Adds copies of `source` at the end. It may lie inside this array.
    [[nodiscard]] bool appendAll(std::span<const T> source) {
        const T* from = source.data();
        const bool isOwn = !std::less<const T*>()(from, elements) && std::less<const T*>()(from, this->end());
        const std::ptrdiff_t ownOffset = isOwn ? from - elements : 0;
        if (!makeRoomFor(source.size())) return false;
        std::uninitialized_copy_n(isOwn ? elements + ownOffset : from, source.size(), this->end());
        used += Index(source.size());
        return true;
    }

    /// Raises the count to `n`, within the capacity, over slots that the caller constructs itself. Several
    /// threads can so fill one array.
    void adoptSlots(int64_t n) { used = Index(n); }

    /// Puts `value` at `index` (0 to the count) and moves the later elements up.
    [[nodiscard]] bool insert(Index index, T value) {
        if (!makeRoomFor(1)) return false;
        relocate(elements + index + 1, elements + index, size_t(used++ - index));
        std::construct_at(elements + index, std::move(value));
        return true;
    }

    /// Removes the elements [index, index + n), which must exist, and keeps the others in order.
    void remove(Index index, Index n = 1) { closeGap(index, n, used - index - n); }
    /// As `remove`, but fills the gap with the last elements.
    void removeUnordered(Index index, Index n = 1) {
        closeGap(index, n, std::min<Index>(n, used - index - n));
    }

    /// Destroys the elements from index `n` on, if any, and keeps the buffer.
    void truncate(Index n) {
        if (n >= used) return;
        std::destroy(elements + n, elements + used);
        used = n;
    }

    /// Destroys every element and frees the buffer.
    void clear() {
        truncate(0);
        RuxUtils::heapFree(std::exchange(elements, nullptr));
        slots = 0;
    }

    /// Orders `n` elements from `start` (0: all from there on) by the virtual `greater`. Equal
    /// elements may change places. `scratch` is optional raw room for that many elements.
    void sort(Index start = 0, Index n = 0, T* scratch = nullptr) {
        sortBy([this](const T& a, const T& b) { return this->greater(a, b); }, start, n, scratch);
    }

    /// As `sort`, with `comesAfter(a, b)` in place of `greater`.
    template <typename Greater>
    void sortBy(Greater comesAfter, Index start = 0, Index n = 0, T* scratch = nullptr) {
        if (start >= used) return;
        const auto length = size_t(n == 0 ? used - start : std::min<Index>(n, used - start));
        T* ownScratch = nullptr;
        if (!scratch && length > SortDetail::longestExchangeRun)
            scratch = ownScratch = RuxUtils::allocBuffer<T>(length);
        mergeSort(elements + start, length, scratch, comesAfter);
        RuxUtils::heapFree(ownScratch);
    }

private:
    static constexpr Index maxIndex = std::numeric_limits<Index>::max();
    static constexpr Index leastSlack = 8;

    static bool acceptsSize(Index n) {
        if (std::cmp_greater_equal(n, 0)) return true;
        logMessage("[ERROR] ZorArray setSize() with a negative newsz!\n");
        return false;
    }

    static T* obtainBuffer(Index n) {
        if constexpr (kind == BufferKind::zeroed)
            return RuxUtils::allocZeroedBuffer<T>(size_t(n));
        else
            return RuxUtils::allocBuffer<T>(size_t(n));
    }

    static auto filler(const T& fill) {
        return [&fill](T* first, size_t n) { std::uninitialized_fill_n(first, n, fill); };
    }

    Index withSlack(Index n) const {
        const Index slack = std::max<Index>(leastSlack, n / divisor);
        return n > maxIndex - slack ? maxIndex : n + slack;
    }

    bool failGrowth() {
        clear();
        return false;
    }

    bool growTo(Index wanted) { return wanted <= slots || moveToBuffer(wanted) || failGrowth(); }

    /// False, with the array unchanged, when memory runs out.
    bool moveToBuffer(Index wanted) {
        static_assert(std::is_move_constructible_v<T> || std::is_trivially_destructible_v<T>,
                      "Elements that cannot move, such as locks, are sized with recreate().");
        T* buffer = obtainBuffer(wanted);
        if (!buffer) return false;
        relocate(buffer, elements, size_t(used));
        RuxUtils::heapFree(std::exchange(elements, buffer));
        slots = wanted;
        return true;
    }

    bool makeRoomFor(size_t extra) {
        if (extra <= size_t(slots - used)) return true;
        return extra > size_t(maxIndex - used) ? failGrowth() : reserve(used + Index(extra));
    }

    template <typename Initializer>
    bool resize(Index n, Index grownCapacity, Initializer initialize) {
        if (!acceptsSize(n)) return false;
        if (n > slots && !growTo(grownCapacity)) return false;
        if (n > used) initialize(elements + used, size_t(n - used));
        truncate(n);
        used = n;
        return true;
    }

    /// Destroys `n` elements at `index` and moves the last `moved` elements there.
    void closeGap(Index index, Index n, Index moved) {
        std::destroy_n(elements + index, n);
        relocate(elements + index, elements + (used - moved), size_t(moved));
        used -= n;
    }
};

/// An array with a 64-bit count, for whatever grows with the size of a grid.
template <typename T>
using LargeArray = ZorArray<T, int64_t>;

/// An array whose fresh buffers are zero-filled.
template <typename T, typename Index = int>
using ZeroedArray = ZorArray<T, Index, BufferKind::zeroed>;

// Arrays are embedded in records that the main plug-in shares.
static_assert(sizeof(ZorArray<float>) == 32 && sizeof(LargeArray<float>) == 40);

} // namespace ZORUtils

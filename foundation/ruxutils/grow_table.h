#pragma once

#include "foundation/ruxutils/alloc_buffer.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>

namespace RuxUtils {

/// The renderer's small growable table, on the module heap. It holds no lock.
///
/// Every slot up to the capacity holds a value-initialised element, and lowering the count
/// destroys nothing. A growth that cannot get its memory returns false and changes nothing.
template <typename T>
class GrowTable {
public:
    using value_type = T;

    /// The step of a table that grows by doubling.
    static constexpr int doubling = -1;

    GrowTable() = default;
    /// The table grows to the next multiple of `growthStep` above the count.
    explicit GrowTable(int growthStep) : step(growthStep) {}
    ~GrowTable() { clear(); }

    /// A copy stays empty when memory runs out; `assign` reports that.
    GrowTable(const GrowTable& other) : step(other.step) { (void)assign(other); }
    GrowTable& operator=(const GrowTable& other) {
        if (this != &other && !assign(other)) used = 0;
        return *this;
    }

    GrowTable(GrowTable&& other) noexcept : step(other.step) { swap(other); }
    GrowTable& operator=(GrowTable&& other) noexcept {
        GrowTable(std::move(other)).swap(*this);
        return *this;
    }

    void swap(GrowTable& other) noexcept {
        std::swap(used, other.used);
        std::swap(step, other.step);
        std::swap(slots, other.slots);
        std::swap(elements, other.elements);
    }

    /// Sets the count, growing by the step when needed. A negative count is refused.
    [[nodiscard]] bool setCount(int n) { return resize(n, n > slots ? grownCapacity(n) : slots); }
    /// As `setCount`, but a growth adds no spare slots.
    [[nodiscard]] bool setExactCount(int n) { return resize(n, n); }
    /// Lowers the count to `n`, if it is higher, and keeps the storage.
    void truncate(int n) { used = std::min(used, n); }

    [[nodiscard]] bool append(T value) {
        if (used == INT_MAX || !setCount(used + 1)) return false;
        last() = std::move(value);
        return true;
    }

    /// Replaces the contents with copies of `source`, which lies outside this table.
    [[nodiscard]] bool assign(std::span<const T> source) {
        if (source.size() > INT_MAX || !setCount(int(source.size()))) return false;
        std::copy(source.begin(), source.end(), elements);
        return true;
    }

    /// Frees the storage. The step stays.
    void clear() {
        std::destroy_n(elements, slots);
        heapFree(std::exchange(elements, nullptr));
        used = slots = 0;
    }

    int count() const { return used; }
    int capacity() const { return slots; }
    bool empty() const { return used == 0; }
    T* data() { return elements; }
    const T* data() const { return elements; }
    T& operator[](int index) { return elements[index]; }
    const T& operator[](int index) const { return elements[index]; }
    T& last() { return elements[used - 1]; }
    const T& last() const { return elements[used - 1]; }
    T* begin() { return elements; }
    T* end() { return elements + used; }
    const T* begin() const { return elements; }
    const T* end() const { return elements + used; }

private:
    int grownCapacity(int64_t n) const {
        int64_t wanted = slots < 1 ? n : slots;
        if (step >= 1) wanted = n + step - n % step;
        while (wanted < n) wanted *= 2;
        return int(std::min<int64_t>(wanted, INT_MAX));
    }

    bool resize(int n, int newCapacity) {
        if (n < 0) return false;
        if (n > slots) {
            T* storage = allocBuffer<T>(size_t(newCapacity));
            if (!storage) return false;
            std::uninitialized_value_construct_n(storage, newCapacity);
            std::move(begin(), end(), storage);
            clear();
            elements = storage;
            slots = newCapacity;
        }
        used = n;
        return true;
    }

    int32_t used = 0;
    int32_t step = doubling;
    int32_t slots = 0;
    T* elements = nullptr;
};

static_assert(sizeof(GrowTable<int>) == 24);

} // namespace RuxUtils

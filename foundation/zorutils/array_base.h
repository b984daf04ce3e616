#pragma once

#include <cstddef>
#include <span>

namespace ZORUtils {

/// What every `ZorArray` offers whatever its buffer kind: element access and the order that
/// `sort` uses. Pointers and spans into the array are invalid once it has grown.
template <typename T, typename Index>
class ZorArrayBase {
public:
    using value_type = T;

    ZorArrayBase(const ZorArrayBase&) = delete;
    ZorArrayBase& operator=(const ZorArrayBase&) = delete;
    virtual ~ZorArrayBase() = default;

    /// Whether `a` must come after `b`. Ordered lists override it.
    virtual bool greater(const T& /*a*/, const T& /*b*/) const { return false; }

    Index count() const { return used; }
    Index capacity() const { return slots; }
    bool empty() const { return used == 0; }

    /// Null while the capacity is 0.
    T* data() { return elements; }
    const T* data() const { return elements; }

    /// The index is not checked.
    T& operator[](std::ptrdiff_t index) { return elements[index]; }
    const T& operator[](std::ptrdiff_t index) const { return elements[index]; }
    T& last() { return elements[used - 1]; }
    const T& last() const { return elements[used - 1]; }

    T* begin() { return elements; }
    T* end() { return elements + used; }
    const T* begin() const { return elements; }
    const T* end() const { return elements + used; }

    /// The array also converts to a span implicitly.
    std::span<T> span() { return {begin(), end()}; }
    std::span<const T> span() const { return {begin(), end()}; }

protected:
    ZorArrayBase() = default;

    T* elements = nullptr;
    Index used = 0;
    Index slots = 0;
    /// A growth to n elements adds n / divisor spare slots, and at least 8.
    Index divisor = 4;
};

} // namespace ZORUtils

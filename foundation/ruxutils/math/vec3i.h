#pragma once

#include "foundation/ruxutils/math/vector.h"

namespace ZORUtils {

/// A cell's coordinates, or a grid's resolution. It starts undefined; `Vec3i{}` is zero.
struct Vec3i {
    int32_t x, y, z;

    Vec3i() = default;
    constexpr Vec3i(int32_t x, int32_t y, int32_t z) : x(x), y(y), z(z) {}
    constexpr explicit Vec3i(int32_t all) : x(all), y(all), z(all) {}

    int32_t& operator[](int axis) {
        return *reinterpret_cast<int32_t*>(reinterpret_cast<char*>(this) + axis * sizeof x);
    }
    int32_t operator[](int axis) const { return const_cast<Vec3i&>(*this)[axis]; }
    /// The three components in a row, for interfaces that take `int[3]`.
    const int32_t* data() const { return reinterpret_cast<const int32_t*>(this); }

    /// The number of cells in a grid of this resolution.
    constexpr int64_t cellCount() const { return int64_t{x} * y * z; }
    /// Where `cell` lies in a grid of this resolution; x runs fastest.
    constexpr int64_t indexOf(const Vec3i& cell) const { return (int64_t{cell.z} * y + cell.y) * x + cell.x; }
    /// The inverse of `indexOf`, for a grid that has cells.
    constexpr Vec3i cellAt(int64_t index) const {
        const int64_t row = index / x;
        return {static_cast<int32_t>(index % x), static_cast<int32_t>(row % y),
                static_cast<int32_t>(row / y)};
    }
    /// Whether a grid of this resolution has `cell`.
    constexpr bool holds(const Vec3i& cell) const {
        return cell.x >= 0 && cell.x < x && cell.y >= 0 && cell.y < y && cell.z >= 0 && cell.z < z;
    }
    constexpr RuxUtils::Vector toVector() const {
        return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    }

    constexpr Vec3i operator+(const Vec3i& v) const { return {x + v.x, y + v.y, z + v.z}; }
    constexpr Vec3i operator-(const Vec3i& v) const { return {x - v.x, y - v.y, z - v.z}; }
    constexpr Vec3i operator*(int32_t s) const { return {x * s, y * s, z * s}; }
    constexpr bool operator==(const Vec3i&) const = default;
};
static_assert(sizeof(Vec3i) == 12);

constexpr Vec3i minEach(const Vec3i& a, const Vec3i& b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}

constexpr Vec3i maxEach(const Vec3i& a, const Vec3i& b) {
    return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}

} // namespace ZORUtils

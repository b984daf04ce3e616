#pragma once

#include "foundation/ruxutils/math/scalar.h"

#include <algorithm>

namespace RuxUtils {

/// A point or a direction. Like a float it starts undefined, so that large arrays stay untouched;
/// `Vector{}` is zero.
struct Vector {
    float x, y, z;

    Vector() = default;
    constexpr Vector(float x, float y, float z) : x(x), y(y), z(z) {}
    constexpr explicit Vector(float all) : x(all), y(all), z(all) {}

    float& operator[](int axis) {
        return *reinterpret_cast<float*>(reinterpret_cast<char*>(this) + axis * sizeof x);
    }
    float operator[](int axis) const { return const_cast<Vector&>(*this)[axis]; }

    constexpr Vector operator-() const { return {-x, -y, -z}; }
    constexpr Vector operator+(const Vector& v) const { return {x + v.x, y + v.y, z + v.z}; }
    constexpr Vector operator-(const Vector& v) const { return {x - v.x, y - v.y, z - v.z}; }
    constexpr Vector operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vector& operator+=(const Vector& v) { return *this = *this + v; }
    constexpr Vector& operator-=(const Vector& v) { return *this = *this - v; }
    constexpr Vector& operator*=(float s) { return *this = *this * s; }
    constexpr Vector& operator/=(float s) { return *this = *this / s; }
    constexpr bool operator==(const Vector&) const = default;
};
static_assert(sizeof(Vector) == 12);

constexpr Vector operator*(float s, const Vector& v) {
    return v * s;
}

constexpr float dot(const Vector& a, const Vector& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

constexpr Vector cross(const Vector& a, const Vector& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

constexpr float lengthSqr(const Vector& v) {
    return dot(v, v);
}

inline float length(const Vector& v) {
    return std::sqrt(lengthSqr(v));
}

/// `v` scaled to length 1. A vector whose length computes as 0 is returned unchanged.
inline Vector normalize(const Vector& v) {
    const float size = length(v);
    return size == 0.0f ? v : v / size;
}

/// `v` scaled to length 1, or the x axis when it is too short for that.
inline Vector normalizeOrX(const Vector& v) {
    const float size = length(v);
    return size > 0.0f ? v / size : Vector(1.0f, 0.0f, 0.0f);
}

/// The point of the unit sphere at height `z`, `turn` of a full circle round from the x axis. It is uniform
/// when both are.
inline Vector pointOnSphere(float z, float turn) {
    const float radius = std::sqrt(std::max(1.0f - z * z, 0.0f));
    return {radius * std::cos(2.0f * pi * turn), radius * std::sin(2.0f * pi * turn), z};
}

constexpr Vector mulEach(const Vector& a, const Vector& b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}

constexpr Vector divEach(const Vector& a, const Vector& b) {
    return {a.x / b.x, a.y / b.y, a.z / b.z};
}

constexpr Vector minEach(const Vector& a, const Vector& b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}

constexpr Vector maxEach(const Vector& a, const Vector& b) {
    return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}

inline Vector absEach(const Vector& v) {
    return {std::abs(v.x), std::abs(v.y), std::abs(v.z)};
}

constexpr float minComponent(const Vector& v) {
    return std::min(std::min(v.x, v.y), v.z);
}

constexpr float maxComponent(const Vector& v) {
    return std::max(std::max(v.x, v.y), v.z);
}

/// The unit coordinate axis along which `v` has its smallest magnitude; the first of them on a tie.
inline Vector leastAlignedAxis(const Vector& v) {
    const Vector size = absEach(v);
    if (size.x <= size.y && size.x <= size.z) return {1.0f, 0.0f, 0.0f};
    return size.y <= size.z ? Vector(0.0f, 1.0f, 0.0f) : Vector(0.0f, 0.0f, 1.0f);
}

/// 1 / direction in each component, held within `largeFloat`, which so also stands for 1 / 0.
inline Vector clampedInverse(const Vector& direction) {
    const auto invert = [](float d) { return std::clamp(1.0f / d, -largeFloat, largeFloat); };
    return {invert(direction.x), invert(direction.y), invert(direction.z)};
}

inline bool isFinite(const Vector& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace RuxUtils

#pragma once

#include <cmath>
#include <cstdint>

namespace ZORUtils {

enum class PlaneAxis : int32_t { x = 0, y = 1 };

inline constexpr PlaneAxis planeAxes[] = {PlaneAxis::x, PlaneAxis::y};

/// A point or a direction in a plane.
struct Vec2f {
    float x = 0.0f;
    float y = 0.0f;

    float& operator[](PlaneAxis axis) { return axis == PlaneAxis::x ? x : y; }
    float operator[](PlaneAxis axis) const { return axis == PlaneAxis::x ? x : y; }

    friend Vec2f operator+(Vec2f a, Vec2f b) { return {a.x + b.x, a.y + b.y}; }
    friend Vec2f operator-(Vec2f a, Vec2f b) { return {a.x - b.x, a.y - b.y}; }
    friend Vec2f operator*(Vec2f a, float factor) { return {a.x * factor, a.y * factor}; }
    friend bool operator==(Vec2f, Vec2f) = default;

    bool isFinite() const { return std::isfinite(x) && std::isfinite(y); }
};

} // namespace ZORUtils

#pragma once

#include "foundation/ruxutils/math/vector.h"

#include <algorithm>

namespace RuxUtils {

/// Linear red, green and blue. It starts undefined; `Color{}` is black.
struct Color {
    float r, g, b;

    Color() = default;
    constexpr Color(float r, float g, float b) : r(r), g(g), b(b) {}
    constexpr explicit Color(float grey) : r(grey), g(grey), b(grey) {}

    float& operator[](int channel) {
        return *reinterpret_cast<float*>(reinterpret_cast<char*>(this) + channel * sizeof r);
    }
    float operator[](int channel) const { return const_cast<Color&>(*this)[channel]; }

    constexpr float sum() const { return r + g + b; }
    constexpr float mean() const { return sum() / 3.0f; }
    constexpr float minComponent() const { return std::min({r, g, b}); }
    constexpr float maxComponent() const { return std::max({r, g, b}); }
    /// One minus each channel: opacity from transparency, and back.
    constexpr Color complement() const { return {1.0f - r, 1.0f - g, 1.0f - b}; }

    constexpr Color operator-() const { return {-r, -g, -b}; }
    constexpr Color operator+(const Color& c) const { return {r + c.r, g + c.g, b + c.b}; }
    constexpr Color operator-(const Color& c) const { return {r - c.r, g - c.g, b - c.b}; }
    constexpr Color operator*(const Color& c) const { return {r * c.r, g * c.g, b * c.b}; }
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s}; }
    constexpr Color operator/(float s) const { return {r / s, g / s, b / s}; }
    constexpr Color& operator+=(const Color& c) { return *this = *this + c; }
    constexpr Color& operator-=(const Color& c) { return *this = *this - c; }
    constexpr Color& operator*=(const Color& c) { return *this = *this * c; }
    constexpr Color& operator*=(float s) { return *this = *this * s; }
    constexpr Color& operator/=(float s) { return *this = *this / s; }
    constexpr bool operator==(const Color&) const = default;
};
static_assert(sizeof(Color) == 12);

/// The least sum of a colour's channels that counts as more than nothing.
inline constexpr float faintestColorSum = 1e-6f;

constexpr Color operator*(float s, const Color& c) {
    return c * s;
}

constexpr Color toColor(const Vector& v) {
    return {v.x, v.y, v.z};
}

constexpr Vector toVector(const Color& c) {
    return {c.r, c.g, c.b};
}

constexpr Color minEach(const Color& a, const Color& b) {
    return {std::min(a.r, b.r), std::min(a.g, b.g), std::min(a.b, b.b)};
}

/// 0 in each channel that is negative or not a number.
constexpr Color positivePart(const Color& c) {
    return {std::max(0.0f, c.r), std::max(0.0f, c.g), std::max(0.0f, c.b)};
}

/// The complement, never negative.
constexpr Color transparencyOf(const Color& opacity) {
    return positivePart(opacity.complement());
}

constexpr Color opacityOf(const Color& transparency) {
    return transparencyOf(transparency);
}

/// `a` over `b` in each channel; 0 where that would reach `largeFloat`.
inline Color divideOrZero(const Color& a, const Color& b) {
    const auto divide = [](float x, float y) {
        return std::abs(x) < largeFloat * std::abs(y) ? x / y : 0.0f;
    };
    return {divide(a.r, b.r), divide(a.g, b.g), divide(a.b, b.b)};
}

/// A colour with its coverage.
struct AColor {
    Color color;
    float alpha;
};

namespace simd {

/// A colour padded to one aligned vector register.
struct alignas(16) Color3f {
    float r, g, b, padding;

    Color3f() = default;
    constexpr Color3f(float r, float g, float b) : r(r), g(g), b(b), padding(0.0f) {}
    constexpr Color3f(const Color& c) : Color3f(c.r, c.g, c.b) {}
    constexpr Color toColor() const { return {r, g, b}; }
};
static_assert(sizeof(Color3f) == 16);

} // namespace simd

} // namespace RuxUtils

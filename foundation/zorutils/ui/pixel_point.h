#pragma once

#include <algorithm>

namespace ZORUtils {

struct PixelPoint {
    int x = 0;
    int y = 0;

    friend PixelPoint operator+(PixelPoint a, PixelPoint b) { return {a.x + b.x, a.y + b.y}; }
    friend PixelPoint operator-(PixelPoint a, PixelPoint b) { return {a.x - b.x, a.y - b.y}; }
    friend bool operator==(PixelPoint, PixelPoint) = default;
};

struct PixelSize {
    int width = 0;
    int height = 0;

    friend bool operator==(PixelSize, PixelSize) = default;
};

/// Whether `point` lies in the rectangle between two opposite corners. The lower coordinates belong to
/// the rectangle, the upper ones do not.
inline bool containsPoint(PixelPoint corner, PixelPoint opposite, PixelPoint point) {
    const auto between = [](int a, int b, int value) {
        return std::min(a, b) <= value && value < std::max(a, b);
    };
    return between(corner.x, opposite.x, point.x) && between(corner.y, opposite.y, point.y);
}

} // namespace ZORUtils

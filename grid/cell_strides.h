#pragma once

#include "foundation/zorutils/vocabulary.h"

/// How far a cell's index moves with one step along `axis`, in a grid of resolution `res`.
constexpr int64_t strideOf(const Vec3i& res, int axis) {
    return axis == 0 ? 1 : axis == 1 ? res.x : int64_t{res.x} * res.y;
}

/// The index of the first cell of one of the grid's lines along `axis`, which are counted in memory order.
inline int64_t lineStartOf(const Vec3i& res, int axis, int64_t line) {
    const int64_t stride = strideOf(res, axis);
    return line / stride * stride * res[axis] + line % stride;
}

#pragma once

#include "foundation/zorutils/vocabulary.h"

/// Whether no side of such a grid is negative, and its cells can be counted, in bytes too, without overflow.
constexpr bool isCountable(const Vec3i& res) {
    constexpr double mostCells = 0x1p56;
    return res.x >= 0 && res.y >= 0 && res.z >= 0 && static_cast<double>(res.x) * res.y * res.z <= mostCells;
}

/// How far corner 0 to 7 of a cube of 2x2x2 cells lies from the first; x runs fastest.
constexpr Vec3i cornerOffset(int corner) {
    return {corner & 1, corner >> 1 & 1, corner >> 2};
}

/// How far a cell's index moves with one step along `axis`, in a grid of resolution `res`.
constexpr int64_t strideOf(const Vec3i& res, int axis) {
    return axis == 0 ? 1 : axis == 1 ? res.x : int64_t{res.x} * res.y;
}

/// The index of the first cell of one of the grid's lines along `axis`, which are counted in memory order.
inline int64_t lineStartOf(const Vec3i& res, int axis, int64_t line) {
    const int64_t stride = strideOf(res, axis);
    return line / stride * stride * res[axis] + line % stride;
}

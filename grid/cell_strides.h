#pragma once

#include "foundation/zorutils/vocabulary.h"

#include <array>
#include <span>

/// Whether no side of such a grid is negative, and its cells can be counted, in bytes too, without overflow.
constexpr bool isCountable(const Vec3i& res) {
    constexpr double mostCells = 0x1p56;
    return res.x >= 0 && res.y >= 0 && res.z >= 0 && static_cast<double>(res.x) * res.y * res.z <= mostCells;
}

/// How far corner 0 to 7 of a cube of 2x2x2 cells lies from the first; x runs fastest.
constexpr Vec3i cornerOffset(int corner) {
    return {corner & 1, corner >> 1 & 1, corner >> 2};
}

/// The cells of a block of 3x3x3 around a centre cell.
inline constexpr int blockCellCount = 27;

/// How far cell 0 to 26 of a block lies from its centre; x runs fastest, then y, as the OpenVDB library's
/// sums of 3x3x3 cells take their weights.
constexpr Vec3i blockOffset(int cell) {
    return {cell % 3 - 1, cell / 3 % 3 - 1, cell / 9 - 1};
}

/// The weight of each cell of a block, as the product of one weight for each axis, lowest cell first.
constexpr std::array<float, blockCellCount>
blockWeights(std::span<const float, 3> x, std::span<const float, 3> y, std::span<const float, 3> z) {
    std::array<float, blockCellCount> weights{};
    for (int cell = 0; cell < blockCellCount; ++cell) {
        const Vec3i tap = blockOffset(cell) + Vec3i(1);
        weights[static_cast<size_t>(cell)] =
            x[static_cast<size_t>(tap.x)] * y[static_cast<size_t>(tap.y)] * z[static_cast<size_t>(tap.z)];
    }
    return weights;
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

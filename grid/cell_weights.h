#pragma once

#include "grid/cell_strides.h"

/// The trilinear cell and weights of a point, for callers that interpolate arrays of their own.
struct CellWeights {
    /// The lowest of the eight cells, and its index in the grid.
    Vec3i base;
    int64_t index;
    /// Per axis, the weights of the next cell and of the base cell.
    Vector frac;
    Vector oneMinusFrac;
    /// Bits 0, 1 and 2: along x, y or z the base is the last cell, and there is no next one to read.
    int32_t borderFlags;
};

/// `p` is in cell coordinates, and is clamped into the grid (NaN to 0), which must not be empty.
inline CellWeights getCellWeights(const Vec3i& res, const Vector& p) {
    CellWeights weights{};
    for (int axis = 0; axis < 3; ++axis) {
        const float x = p[axis] > 0.0f ? p[axis] : 0.0f;
        if (x >= static_cast<float>(res[axis] - 1)) {
            weights.borderFlags |= 1 << axis;
            weights.base[axis] = res[axis] - 1;
        } else {
            weights.base[axis] = static_cast<int32_t>(x);
            weights.frac[axis] = x - static_cast<float>(weights.base[axis]);
        }
    }
    weights.oneMinusFrac = Vector(1.0f) - weights.frac;
    weights.index = res.indexOf(weights.base);
    return weights;
}

/// One of the cells around a point, with its trilinear weight.
struct CellCorner {
    Vec3i cell;
    int64_t index;
    float weight;
};

/// The up to eight cells of `weights` that lie in the grid, x fastest.
class CellCorners {
public:
    CellCorners(const Vec3i& res, const CellWeights& weights) {
        const Vector share[2] = {weights.oneMinusFrac, weights.frac};
        const int64_t layer = int64_t{res.x} * res.y;
#pragma GCC unroll 8
        for (int corner = 0; corner < 8; ++corner) {
            if (corner & weights.borderFlags) continue;
            const Vec3i step = cornerOffset(corner);
            corners[count++] = {weights.base + step, weights.index + step.x + step.y * res.x + step.z * layer,
                                share[step.x].x * share[step.y].y * share[step.z].z};
        }
    }

    const CellCorner* begin() const {
        return corners;
    }
    const CellCorner* end() const {
        return corners + count;
    }

private:
    CellCorner corners[8];
    int count = 0;
};

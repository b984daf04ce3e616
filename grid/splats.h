#pragma once

#include "grid/cell_strides.h"

// A splat spreads a value over the eight cells around a point, with trilinear weights. Corners outside
// the grid are skipped. The base cell is truncated toward zero, so a coordinate between -1 and 0
// extrapolates: -0.5 gives cell 0 the weight 1.5 and cell 1 the weight -0.5.

/// Calls `add(const Vec3i& cell, float weight)` for each corner of a splat at `p` that lies in the grid.
/// Jobs that share a grid use it to add atomically, or only to the cells they own.
template <typename Add>
void forEachSplatCorner(const Vec3i& res, const Vector& p, Add&& add) {
    Vec3i base;
    for (int axis = 0; axis < 3; ++axis) {
        if (!(p[axis] > -2.0f && p[axis] < static_cast<float>(res[axis]))) return;
        base[axis] = static_cast<int32_t>(p[axis]);
    }
    const Vector upper = p - base.toVector();
    const Vector share[2] = {Vector(1.0f) - upper, upper};
    for (int corner = 0; corner < 8; ++corner) {
        const Vec3i step = cornerOffset(corner);
        if (res.holds(base + step)) add(base + step, share[step.x].x * share[step.y].y * share[step.z].z);
    }
}

// These three add without synchronisation.

void splatScalar(float* cells, const Vec3i& res, const Vector& p, const float& value);
void splatColor(Color* cells, const Vec3i& res, const Vector& p, const Color& value);
/// Also adds each corner's weight to `weights`, unless that is null.
void splatColorWeighted(Color* cells, const Vec3i& res, const Vector& p, const Color& value, float* weights);

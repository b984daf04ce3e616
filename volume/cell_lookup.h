#pragma once

#include "foundation/zorutils/vocabulary.h"

/// Whether `p`, truncated toward zero, is a cell of a grid of resolution `res`. False for NaN.
constexpr bool truncatesInto(const Vec3i& res, const Vector& p) {
    const Vector size = res.toVector();
    return p.x > -1.0f && p.y > -1.0f && p.z > -1.0f && p.x < size.x && p.y < size.y && p.z < size.z;
}

/*
 * Adds a value's weighted shares to the cells that `forEachSplatCorner` visits, using `res` to
 * index them.
 */
#include "grid/splats.h"

void splatScalar(float* cells, const Vec3i& res, const Vector& p, const float& value) {
    forEachSplatCorner(res, p,
                       [&](const Vec3i& cell, float weight) { cells[res.indexOf(cell)] += weight * value; });
}

void splatColor(Color* cells, const Vec3i& res, const Vector& p, const Color& value) {
    splatColorWeighted(cells, res, p, value, nullptr);
}

void splatColorWeighted(Color* cells, const Vec3i& res, const Vector& p, const Color& value, float* weights) {
    forEachSplatCorner(res, p, [&](const Vec3i& cell, float weight) {
        const int64_t index = res.indexOf(cell);
        cells[index] += weight * value;
        // If both arrays start at zero, a cell divided by its weight is the weighted mean of its
        // splats.
        if (weights) weights[index] += weight;
    });
}

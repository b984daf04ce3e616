/*
 * Carries a world ray into a volume's grid and clips it to a box, one pair of faces at a time. The
 * transformed direction keeps its length, so t means the same on both rays.
 */
#include "volume/march/grid_ray.h"

GridRay::GridRay(const Vector& origin, const Vector& direction, float tMin, float tMax)
    : origin(origin), direction(direction), inverseDirection(clampedInverse(direction)), tMin(tMin),
      tMax(tMax) {
    // The inverse keeps the sign of a direction of -0.
    for (int axis = 0; axis < 3; ++axis) signMask |= (inverseDirection[axis] < 0.0f) << axis;
}

GridRay::GridRay(const Transform& worldToGrid, const Vector& worldOrigin, const Vector& worldDirection,
                 float tMin, float tMax)
    : GridRay(worldToGrid.transformPoint(worldOrigin), worldToGrid.transformVector(worldDirection), tMin,
              tMax) {}

CrossedFaces GridRay::clipTo(const Box& box) {
    CrossedFaces faces;
    for (int axis = 0; axis < 3; ++axis) {
        // The sign decides which face comes first. From 5 in direction -1, the box from 0 to 4 is
        // entered at (4 - 5) * -1 = 1 and left at 5.
        const bool backwards = (signMask >> axis & 1) != 0;
        const float entry = ((backwards ? box.pmax : box.pmin)[axis] - origin[axis]) * inverseDirection[axis];
        const float exit = ((backwards ? box.pmin : box.pmax)[axis] - origin[axis]) * inverseDirection[axis];
        // The interval can only shrink, and an axis is recorded only where a face really cuts it.
        if (entry > tMin) {
            tMin = entry;
            faces.entry = axis;
        }
        if (exit < tMax) {
            tMax = exit;
            faces.exit = axis;
        }
    }
    return faces;
}

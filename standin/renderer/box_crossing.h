#pragma once

#include "platform/renderer/ray.h"

namespace standin {

/// Whether the ray is in the box anywhere from distance `entry` to `exit`.
inline bool crossesBox(const RuxUtils::Ray& ray, float entry, float exit, const Box& box) {
    for (int axis = 0; axis < 3; ++axis) {
        const float below = box.pmin[axis] - ray.origin[axis];
        const float above = box.pmax[axis] - ray.origin[axis];
        if (ray.direction[axis] == 0.0f) {
            if (below > 0.0f || above < 0.0f) return false;
            continue;
        }
        const float inverse = 1.0f / ray.direction[axis];
        entry = std::max(entry, (inverse < 0.0f ? above : below) * inverse);
        exit = std::min(exit, (inverse < 0.0f ? below : above) * inverse);
    }
    return entry <= exit;
}

} // namespace standin

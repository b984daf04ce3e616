#pragma once

#include "foundation/zorutils/kd_tree/kd_tree.h"

/// Where the build divides a node's objects.
namespace ZORUtils::kd {

using RuxUtils::Box;
using RuxUtils::Transform;
using RuxUtils::Vector;

/// The box around some objects, and the mean of their positions.
struct Spread {
    Box bounds;
    Vector mean;
};

Spread measureSpread(std::span<const Vector> points);
Spread measureSpread(std::span<const int> objects, const Box* shapes);
Spread measureSpread(std::span<const int> objects, const Transform* shapes);

/// A way to divide objects through their mean.
struct Split {
    /// 0 to 2, the free plane, or the leaf's value when no split separates the objects well enough.
    uint8_t axis = ZorKDTree::KDNode::leafAxis;
    /// The objects that reach the lower and the upper side.
    int count[2] = {};
    /// The objects' reach across the split.
    float extent = 0.0f;
    Vector planeNormal{};
};

/// In an object's entry of `sides`, says that it reaches the lower (0) or upper (1) side of a split.
constexpr uint8_t sideBit(int axis, int side) {
    return static_cast<uint8_t>(1 << (2 * axis + side));
}

/// The best split of the objects in `bounds`. Writes an entry of `sides` for each object.
Split chooseSplit(std::span<const int> objects, const Box* shapes, const Vector& mean, const Box& bounds,
                  uint8_t* sides);
/// Transformed cubes may also be split by a plane that runs along them.
Split chooseSplit(std::span<const int> objects, const Transform* shapes, const Vector& mean,
                  const Box& bounds, uint8_t* sides);

} // namespace ZORUtils::kd

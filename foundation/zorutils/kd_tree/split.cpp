#include "foundation/zorutils/kd_tree/split.h"

#include <array>

namespace ZORUtils::kd {
namespace {

using KDNode = ZorKDTree::KDNode;

Box boundsOf(const Box& box) {
    return box;
}

Box boundsOf(const Transform& cube) {
    const Vector reach = absEach(cube.axis[0]) + absEach(cube.axis[1]) + absEach(cube.axis[2]);
    return {cube.offset - reach, cube.offset + reach};
}

// Halved first, so that the sum of two finite corners stays finite.
Vector positionOf(const Box& box) {
    return box.pmin * 0.5f + box.pmax * 0.5f;
}

Vector positionOf(const Transform& cube) {
    return cube.offset;
}

class SpreadSum {
public:
    void add(const Box& box, const Vector& position) {
        bounds.grow(box);
        x += position.x;
        y += position.y;
        z += position.z;
    }

    Spread over(size_t count) const {
        const auto mean = [count](double sum) {
            return static_cast<float>(sum / static_cast<double>(count));
        };
        return {bounds, {mean(x), mean(y), mean(z)}};
    }

private:
    Box bounds = {Vector(KDNode::beyond), Vector(-KDNode::beyond)};
    double x = 0.0, y = 0.0, z = 0.0;
};

template <typename Shape>
Spread spreadOf(std::span<const int> objects, const Shape* shapes) {
    SpreadSum sum;
    for (const int object : objects) sum.add(boundsOf(shapes[object]), positionOf(shapes[object]));
    return sum.over(objects.size());
}

/// Counts an object on the sides that it reaches, and returns its bits for them.
uint8_t place(Split& split, int axis, bool lower, bool upper) {
    split.count[0] += lower;
    split.count[1] += upper;
    return static_cast<uint8_t>(lower * sideBit(axis, 0) | upper * sideBit(axis, 1));
}

template <typename Shape>
std::array<Split, 3> tryAxes(std::span<const int> objects, const Shape* shapes, const Vector& mean,
                             const Box& bounds, uint8_t* sides) {
    const Vector extent = bounds.size();
    Split x{.axis = 0, .extent = extent.x}, y{.axis = 1, .extent = extent.y},
        z{.axis = 2, .extent = extent.z};
    for (size_t i = 0; i < objects.size(); ++i) {
        const auto [low, high] = boundsOf(shapes[objects[i]]);
        sides[i] = place(x, 0, low.x < mean.x, high.x >= mean.x) |
                   place(y, 1, low.y < mean.y, high.y >= mean.y) |
                   place(z, 2, low.z < mean.z, high.z >= mean.z);
    }
    return {x, y, z};
}

/// Finds the prevailing line of vectors whose sign means nothing: it sums them three times, each time
/// turned toward one of the axes, and takes the sum that cancelled least.
class LineSum {
public:
    void add(const Vector& v) {
        for (int axis = 0; axis < 3; ++axis) sums[axis] += v[axis] > 0.0f ? v : -v;
    }

    Vector longest() const {
        return *std::max_element(
            sums, sums + 3, [](const Vector& a, const Vector& b) { return lengthSqr(a) < lengthSqr(b); });
    }

private:
    Vector sums[3] = {};
};

const Vector& longestAxisOf(const Transform& cube) {
    const float a = lengthSqr(cube.axis[0]), b = lengthSqr(cube.axis[1]), c = lengthSqr(cube.axis[2]);
    return cube.axis[c > a && c > b ? 2 : a < b ? 1 : 0];
}

/// Across the line along which the cubes are stretched, leaning toward the line along which they are spread.
Vector findPlaneNormal(std::span<const int> objects, const Transform* cubes, const Vector& mean) {
    LineSum stretch, spread;
    for (const int object : objects) {
        stretch.add(longestAxisOf(cubes[object]));
        spread.add(cubes[object].offset - mean);
    }
    const Vector along = stretch.longest();
    const Vector across = normalize(cross(leastAlignedAxis(along), along)) * length(along);
    return normalize(spread.longest() + across);
}

Split tryPlane(std::span<const int> objects, const Transform* cubes, const Vector& mean, uint8_t* sides) {
    const Vector normal = findPlaneNormal(objects, cubes, mean);
    if (!isFinite(normal)) return {};

    Split plane{.axis = KDNode::planeAxis, .planeNormal = normal};
    float lowest = 0.0f, highest = 0.0f;
    for (size_t i = 0; i < objects.size(); ++i) {
        const Transform& cube = cubes[objects[i]];
        const float reach = std::abs(dot(normal, cube.axis[0])) + std::abs(dot(normal, cube.axis[1])) +
                            std::abs(dot(normal, cube.axis[2]));
        const float distance = dot(normal, cube.offset - mean);
        sides[i] |= place(plane, KDNode::planeAxis, distance - reach < 0.0f, distance + reach >= 0.0f);
        lowest = std::min(lowest, distance - reach);
        highest = std::max(highest, distance + reach);
    }
    plane.extent = highest - lowest;
    return plane;
}

int largerSide(const Split& split) {
    return std::max(split.count[0], split.count[1]);
}

/// Whether the larger side is enough smaller than the node to pay for the objects that both sides get.
bool isAcceptable(const Split& split, int64_t total) {
    // The larger side must lose more than two objects, and one more for every eight that straddle.
    constexpr int64_t straddlersPerLoss = 8, leastLoss = 2;
    const int64_t straddling = int64_t{split.count[0]} + split.count[1] - total;
    return split.axis != KDNode::leafAxis &&
           largerSide(split) < total - straddling / straddlersPerLoss - leastLoss;
}

/// Prefers few objects on the larger side of a long extent. A tie keeps the earlier candidate.
Split bestOf(std::initializer_list<Split> candidates, size_t total) {
    Split best;
    for (const Split& split : candidates) {
        if (!isAcceptable(split, static_cast<int64_t>(total))) continue;
        const bool better = static_cast<float>(largerSide(split)) * best.extent <
                            static_cast<float>(largerSide(best)) * split.extent;
        if (best.axis == KDNode::leafAxis || better) best = split;
    }
    return best;
}

} // namespace

Spread measureSpread(std::span<const Vector> points) {
    SpreadSum sum;
    for (const Vector& point : points) sum.add({point, point}, point);
    return sum.over(points.size());
}

Spread measureSpread(std::span<const int> objects, const Box* shapes) {
    return spreadOf(objects, shapes);
}

Spread measureSpread(std::span<const int> objects, const Transform* shapes) {
    return spreadOf(objects, shapes);
}

Split chooseSplit(std::span<const int> objects, const Box* shapes, const Vector& mean, const Box& bounds,
                  uint8_t* sides) {
    const auto [x, y, z] = tryAxes(objects, shapes, mean, bounds, sides);
    return bestOf({x, y, z}, objects.size());
}

Split chooseSplit(std::span<const int> objects, const Transform* shapes, const Vector& mean,
                  const Box& bounds, uint8_t* sides) {
    const auto [x, y, z] = tryAxes(objects, shapes, mean, bounds, sides);
    return bestOf({tryPlane(objects, shapes, mean, sides), x, y, z}, objects.size());
}

} // namespace ZORUtils::kd

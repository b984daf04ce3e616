#pragma once

#include "platform/simulator/qnd_tree.h"

/// Asks a tree for the volumes on a ray; the first query builds it. A ray that crosses more than the tree's
/// `resultLimit` gets the nearest of them, sorted. Threads do not wait for each other, and a negative thread
/// index counts as 0. When memory runs out the answer is empty and the tree's `failed` is set.
class QNDVolumeFinder final : public VolumeFinder {
public:
    explicit QNDVolumeFinder(QNDTree& tree) : tree(tree) {}

    bool isEnabled() const override { return tree.enabled; }
    std::span<const VolumeOnRay> findVolumesOnRay(const Vector& origin, const Vector& direction, float tMin,
                                                  float tMax, int threadIndex) override;
    /// Searches the ray window by window, and stops once it has enough volumes.
    std::span<const VolumeOnRay> findVolumesOnRayLarge(const Vector& origin, const Vector& direction,
                                                       float tMin, float tMax, int threadIndex) override;

    /// Whether the segment crosses the grid box of any volume.
    bool queryRay(const Vector& origin, const Vector& direction, float tMin, float tMax, int threadIndex);

private:
    QNDTree& tree;
};

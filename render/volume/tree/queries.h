#pragma once

#include "foundation/zorutils/array.h"
#include "platform/simulator/qnd_tree.h"

/// Asks a tree for the volumes on a ray; the first query builds it. A ray that crosses more than the tree's
/// `resultLimit` gets the nearest of them, sorted. Threads do not wait for each other, and a negative thread
/// index counts as 0. When memory runs out the answer is empty and the tree's `failed` is set.
///
/// A thread at or above the tree's thread count has no buffers in the tree: the finder lends it buffers of
/// its own, made at its first query and freed with the finder, so that its answers last until the finder's
/// next query or its end. Such threads do not share a finder, and a shortage of those buffers fails only the
/// query that needed them.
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

    /// Buffers for a thread that the tree has none for.
    struct OwnBuffers {
        ZeroedArray<VolumeShaderBBoxIntersectEntry> results;
        ZeroedArray<uint64_t> visitedBits;
        ZorArray<QNDTree::StackEntry> stack;
    };

private:
    using Entries = std::span<VolumeShaderBBoxIntersectEntry>;
    /// Fills the query's collector, and returns false when memory ran out.
    using Search = bool (*)(QNDTree&, QNDTree::Query&);

    Entries collect(QNDTree::Query query, float tMin, float tMax, Search search);

    QNDTree& tree;
    OwnBuffers own;
};

#pragma once

#include "standin/gridimport/vdb/alignment.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

namespace standin::vdb {

/// One channel of a frame, seen as cells. Any number of threads may read it, or walk it, at once.
class SparseGrid {
public:
    using Leaf = FloatTree::LeafNodeType;

    /// One job's way through the active voxels of every so-manyth leaf.
    class Walk {
    public:
        Walk(const SparseGrid& grid, size_t firstLeaf);

        bool isOver() const { return leaf >= grid.leaves.size(); }
        float value() const { return *voxel; }
        Vec3i cell() const;
        void storeAndAdvance(float value, size_t jobCount);

    private:
        const SparseGrid& grid;
        size_t leaf;
        Leaf::ValueOnIter voxel;
    };

    SparseGrid(FloatGrid::Ptr grid, const CellLayout& layout);
    ~SparseGrid();

    float read(int64_t index) const { return tree.getValue(voxelOf(resolution.cellAt(index))); }
    void write(int64_t index, float value);

    /// The `size`^3 cells from `first` on, x fastest. Those past an edge read as the edge's cell.
    /// It descends the tree once for the whole cube, and keeps nothing between calls.
    template <int size>
    std::array<float, size * size * size> readCube(const Vec3i& first) const;

    /// Widens [`min`, `max`] to hold the value of every cell.
    void widenRange(float& min, float& max) const;

    /// The first of concurrent walks turns the tiles into leaves, so that none changes the tree afterwards.
    Walk startWalk(size_t jobIndex);

private:
    /// The kind of node that holds leaves.
    using Twig = FloatTree::RootNodeType::ChildNodeType::ChildNodeType;

    openvdb::Coord voxelOf(const Vec3i& cell) const { return origin.offsetBy(cell.x, cell.y, cell.z); }

    const Twig* findTwig(const openvdb::Coord& voxel) const {
        return tree.root().probeConstNode<Twig>(voxel);
    }
    [[gnu::noinline]] float readClamped(const Vec3i& cell) const;

    FloatGrid::Ptr grid;
    FloatTree& tree;
    const openvdb::Coord origin;
    const Vec3i resolution;

    std::mutex walkStart;
    /// The leaves that have active voxels. Empty until a walk needs them, and again after a write.
    std::vector<Leaf*> leaves;
};

/// What a grid record's `vdbGrid` points to: a scalar, or the components of a vector, by `vdbIndex`.
struct GridHandle {
    std::array<std::optional<SparseGrid>, 3> components;
    /// The components that have not been deleted yet.
    std::atomic<int> heldCount = 0;
};

template <int size>
std::array<float, size * size * size> SparseGrid::readCube(const Vec3i& first) const {
    const auto gather = [](auto valueAt) {
        std::array<float, size * size * size> values;
#pragma GCC unroll 27
        for (int tap = 0; tap < size * size * size; ++tap) values[tap] = valueAt(Vec3i(size).cellAt(tap));
        return values;
    };
    const Vec3i last = first + Vec3i(size - 1);
    const openvdb::Coord low = voxelOf(first), high = voxelOf(last);
    // The bits in which the corners differ tell the smallest node that holds them both.
    const auto differing =
        static_cast<uint32_t>((low.x() ^ high.x()) | (low.y() ^ high.y()) | (low.z() ^ high.z()));
    const bool isInTwig = resolution.holds(first) && resolution.holds(last) && differing < Twig::DIM;
    const Twig* twig = isInTwig ? findTwig(low) : nullptr;
    if (!twig) return gather([&](const Vec3i& step) { return readClamped(first + step); });

    const Leaf* leaf = differing < Leaf::DIM ? twig->probeConstLeaf(low) : nullptr;
    if (!leaf)
        return gather(
            [&](const Vec3i& step) { return twig->getValue(low.offsetBy(step.x, step.y, step.z)); });

    const float* corner = leaf->buffer().data() + Leaf::coordToOffset(low);
    return gather([&](const Vec3i& step) { return corner[Leaf::coordToOffset({step.x, step.y, step.z})]; });
}

} // namespace standin::vdb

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
    template <int size>
    std::array<float, size * size * size> readCube(const Vec3i& first) const;

    /// Widens [`min`, `max`] to hold the value of every cell.
    void widenRange(float& min, float& max) const;

    /// The first of concurrent walks turns the tiles into leaves, so that none changes the tree afterwards.
    Walk startWalk(size_t jobIndex);

private:
    openvdb::Coord voxelOf(const Vec3i& cell) const { return origin.offsetBy(cell.x, cell.y, cell.z); }

    template <int size>
    const Leaf* findLeafAround(const Vec3i& first) const;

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

/// The leaf that holds the whole cube, if there is one and no edge is in the way.
template <int size>
const SparseGrid::Leaf* SparseGrid::findLeafAround(const Vec3i& first) const {
    const openvdb::Coord voxel = voxelOf(first);
    for (int axis = 0; axis < 3; ++axis) {
        if (first[axis] < 0 || first[axis] > resolution[axis] - size) return nullptr;
        if ((voxel[axis] & (Leaf::DIM - 1)) > Leaf::DIM - size) return nullptr;
    }
    return tree.probeConstLeaf(voxel);
}

template <int size>
std::array<float, size * size * size> SparseGrid::readCube(const Vec3i& first) const {
    const auto gather = [](auto valueAt) {
        std::array<float, size * size * size> values;
#pragma GCC unroll 27
        for (int tap = 0; tap < size * size * size; ++tap) values[tap] = valueAt(Vec3i(size).cellAt(tap));
        return values;
    };
    if (const Leaf* leaf = findLeafAround<size>(first)) {
        const float* corner = leaf->buffer().data() + Leaf::coordToOffset(voxelOf(first));
        return gather([&](const Vec3i& step) {
            return corner[Leaf::coordToOffset({step.x, step.y, step.z})];
        });
    }
    const LocalAccessor<const FloatTree> voxels(tree);
    return gather([&](const Vec3i& step) {
        return voxels.getValue(voxelOf(minEach(maxEach(first + step, Vec3i(0)), resolution - Vec3i(1))));
    });
}

} // namespace standin::vdb

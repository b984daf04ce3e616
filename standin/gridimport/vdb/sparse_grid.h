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

    float read(int64_t index) const { return valueOf(voxelOf(resolution.cellAt(index))); }
    void write(int64_t index, float value);

    /// The `size`^3 cells from `first` on, x fastest. Those past an edge read as the edge's cell.
    template <int size>
    std::array<float, size * size * size> readCube(const Vec3i& first) const;

    /// Widens [`min`, `max`] to hold the value of every cell.
    void widenRange(float& min, float& max) const;

    /// The first of concurrent walks turns the tiles into leaves, so that none changes the tree afterwards.
    Walk startWalk(size_t jobIndex);

private:
    /// The voxels of one leaf's place, which are a leaf's values, or else one value for all of them.
    struct Block {
        const float* values;
        /// Keeps the offset of a voxel within a leaf, or none of it.
        uint32_t offsetMask;
        /// What `values` points to when there is no leaf.
        float value;
    };

    openvdb::Coord voxelOf(const Vec3i& cell) const { return origin.offsetBy(cell.x, cell.y, cell.z); }

    /// Blocks are numbered like leaves: voxels from 8 times their number on.
    static Vec3i blockOf(const openvdb::Coord& voxel) {
        return {voxel.x() >> Leaf::LOG2DIM, voxel.y() >> Leaf::LOG2DIM, voxel.z() >> Leaf::LOG2DIM};
    }
    size_t blockIndexOf(const openvdb::Coord& voxel) const {
        return static_cast<size_t>(blockCounts.indexOf(blockOf(voxel) - firstBlock));
    }
    /// The value of a voxel of the frame's cells.
    float valueOf(const openvdb::Coord& voxel) const {
        return blocks.empty() ? valueInTree(voxel) : valueAt(voxel);
    }
    /// The same through the table.
    float valueAt(const openvdb::Coord& voxel) const {
        const Block& block = blocks[blockIndexOf(voxel)];
        return block.values[Leaf::coordToOffset(voxel) & block.offsetMask];
    }
    /// The cell of the box nearest to `first` + `step`, added in 64 bits: `first` may lie anywhere.
    Vec3i clampToBox(const Vec3i& first, const Vec3i& step) const {
        const auto clamp = [](int32_t from, int32_t by, int32_t count) {
            return static_cast<int32_t>(std::clamp(int64_t{from} + by, int64_t{0}, int64_t{count} - 1));
        };
        return {clamp(first.x, step.x, resolution.x), clamp(first.y, step.y, resolution.y),
                clamp(first.z, step.z, resolution.z)};
    }

    /// Whether the cube of `size`^3 cells from `first` on lies in the box and in one block.
    template <int size>
    bool isInOneBlock(const Vec3i& first) const;
    /// The `size`^3 values that `valueAt(step)` gives for each step from 0, x fastest.
    template <int size, typename ValueAt>
    static std::array<float, size * size * size> gather(ValueAt valueAt);
    /// The cube from offset `corner` of a block whose voxels are `values`, as a `Block` has them.
    template <int size>
    static std::array<float, size * size * size> gatherInBlock(const float* values, uint32_t offsetMask,
                                                               uint32_t corner);

    // The reads without a table, kept out of the reads through one.
    [[gnu::noinline]] float valueInTree(const openvdb::Coord& voxel) const { return tree.getValue(voxel); }
    template <int size>
    [[gnu::noinline]] std::array<float, size * size * size> readCubeInTree(const Vec3i& first) const;

    /// Whether a table of the blocks costs little beside the leaves that the tree holds.
    bool tablePays() const;
    /// Points each block at what the tree holds there now.
    void mapBlocks();
    void mapBlock(size_t index, const openvdb::tree::ValueAccessor<const FloatTree>& voxels);

    FloatGrid::Ptr grid;
    FloatTree& tree;
    const openvdb::Coord origin;
    const Vec3i resolution;

    /// The blocks that hold the cells, x fastest; reading through them needs no descent of the tree. Changed
    /// only where the tree is, so that it shares the tree's rules for threads. Empty when the box holds far
    /// more blocks than the tree has leaves, and the tree is read instead.
    Vec3i firstBlock, blockCounts;
    std::vector<Block> blocks;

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
bool SparseGrid::isInOneBlock(const Vec3i& first) const {
    // The box first: only a cell in it has a voxel, and its sums cannot overflow.
    const auto holds = [](int32_t from, int32_t count) { return from >= 0 && from <= count - size; };
    if (!holds(first.x, resolution.x) || !holds(first.y, resolution.y) || !holds(first.z, resolution.z))
        return false;
    const openvdb::Coord low = voxelOf(first), high = voxelOf(first + Vec3i(size - 1));
    // The bits in which the corners differ tell whether one block holds them both.
    const auto differing =
        static_cast<uint32_t>((low.x() ^ high.x()) | (low.y() ^ high.y()) | (low.z() ^ high.z()));
    return differing < Leaf::DIM;
}

template <int size, typename ValueAt>
std::array<float, size * size * size> SparseGrid::gather(ValueAt valueAt) {
    std::array<float, size * size * size> values;
#pragma GCC unroll 27
    for (int tap = 0; tap < size * size * size; ++tap) values[tap] = valueAt(Vec3i(size).cellAt(tap));
    return values;
}

template <int size>
std::array<float, size * size * size> SparseGrid::gatherInBlock(const float* values, uint32_t offsetMask,
                                                                uint32_t corner) {
    return gather<size>([&](const Vec3i& step) {
        return values[(corner + Leaf::coordToOffset({step.x, step.y, step.z})) & offsetMask];
    });
}

template <int size>
std::array<float, size * size * size> SparseGrid::readCube(const Vec3i& first) const {
    if (blocks.empty()) return readCubeInTree<size>(first);
    if (!isInOneBlock<size>(first))
        return gather<size>([&](const Vec3i& step) { return valueAt(voxelOf(clampToBox(first, step))); });
    const openvdb::Coord low = voxelOf(first);
    const Block& block = blocks[blockIndexOf(low)];
    return gatherInBlock<size>(block.values, block.offsetMask, Leaf::coordToOffset(low));
}

template <int size>
std::array<float, size * size * size> SparseGrid::readCubeInTree(const Vec3i& first) const {
    if (!isInOneBlock<size>(first))
        return gather<size>(
            [&](const Vec3i& step) { return tree.getValue(voxelOf(clampToBox(first, step))); });
    const openvdb::Coord low = voxelOf(first);
    const uint32_t corner = Leaf::coordToOffset(low);
    if (const Leaf* leaf = tree.probeConstLeaf(low))
        return gatherInBlock<size>(leaf->buffer().data(), Leaf::SIZE - 1, corner);
    const float value = tree.getValue(low);
    return gatherInBlock<size>(&value, 0, corner);
}

} // namespace standin::vdb

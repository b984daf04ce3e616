/*
 * Keeps one OpenVDB grid together with a table over the frame's box, in which each leaf-sized
 * block points into its leaf or at a value of its own. Writes and walks can change the tree's
 * leaves, so they also have to keep the table and the list `leaves` in step. Walks share that list
 * and divide its leaves among the jobs.
 */
#include "standin/gridimport/vdb/sparse_grid.h"

#include "standin/gridimport/vdb/serially.h"

namespace standin::vdb {

// The initialisers say `this->grid` because the parameter has been moved from. Blocks are 8 voxels
// wide, so a box from voxel 6 to 17 touches blocks 0 to 2 and counts 3.
SparseGrid::SparseGrid(FloatGrid::Ptr grid, const CellLayout& layout)
    : grid(std::move(grid)), tree(this->grid->tree()), origin(layout.origin), resolution(layout.resolution),
      firstBlock(blockOf(voxelOf(Vec3i(0)))),
      blockCounts(blockOf(voxelOf(resolution - Vec3i(1))) - firstBlock + Vec3i(1)) {
    // An empty `blocks` is how `write` knows that there is no table.
    if (tablePays()) blocks.resize(static_cast<size_t>(blockCounts.cellCount()));
    mapBlocks();
}

SparseGrid::~SparseGrid() {
    // Freed here node by node, for the tree's destructor needs memory to do so in parallel.
    tree.root().clear();
    serially([this] { grid.reset(); });
}

bool SparseGrid::tablePays() const {
    // The table then adds at most a quarter to the memory of the leaves. A box too small to matter always
    // has one.
    constexpr int64_t blocksPerLeaf = 32, blocksOfAnySmallBox = 4096;
    // A leaf has 512 floats, or 2048 bytes, so 32 blocks may take 512 bytes, which is 16 each.
    static_assert(blocksPerLeaf * sizeof(Block) <= Leaf::SIZE * sizeof(float) / 4);
    const auto leafCount = static_cast<int64_t>(tree.leafCount());
    // With 1000 leaves the table may have 32000 blocks; with 100 leaves the limit is 4096, not
    // 3200.
    return blockCounts.cellCount() <= std::max(blocksPerLeaf * leafCount, blocksOfAnySmallBox);
}

void SparseGrid::mapBlocks() {
    const openvdb::tree::ValueAccessor<const FloatTree> voxels(tree);
    for (size_t index = 0; index < blocks.size(); ++index) mapBlock(index, voxels);
}

void SparseGrid::mapBlock(size_t index, const openvdb::tree::ValueAccessor<const FloatTree>& voxels) {
    const Vec3i place = firstBlock + blockCounts.cellAt(static_cast<int64_t>(index));
    const openvdb::Coord firstVoxel(place.x << Leaf::LOG2DIM, place.y << Leaf::LOG2DIM,
                                    place.z << Leaf::LOG2DIM);
    // Without a leaf the entry points at its own `value`, so `blocks` must not be resized or its
    // entries moved once they are mapped.
    Block& block = blocks[index];
    if (const Leaf* leaf = voxels.probeConstLeaf(firstVoxel)) {
        block = {leaf->buffer().data(), Leaf::SIZE - 1, 0.0f};
    } else {
        // Without a leaf, the tree has one value for the whole block.
        block = {&block.value, 0, voxels.getValue(firstVoxel)};
    }
}

void SparseGrid::write(int64_t index, float value) {
    const openvdb::Coord voxel = voxelOf(resolution.cellAt(index));
    // Smoothing may rewrite every cell, which must not fill the empty space with leaves.
    if (valueOf(voxel) == value) return;
    // The write may add a leaf or activate a voxel in an empty one, so the next `startWalk` has to
    // gather the list again. No write may come during a walk, which indexes this list.
    leaves.clear();
    tree.setValueOn(voxel, value);
    if (blocks.empty()) return;
    const size_t block = blockIndexOf(voxel);
    // A block with a leaf already points at the buffer that was written to. One with a mask of 0
    // may just have gained a leaf.
    if (blocks[block].offsetMask == 0) mapBlock(block, openvdb::tree::ValueAccessor<const FloatTree>(tree));
}

void SparseGrid::widenRange(float& min, float& max) const {
    const auto include = [&](float value) {
        min = std::min(min, value);
        max = std::max(max, value);
    };
    int64_t activeCount = 0;
    for (auto value = tree.cbeginValueOn(); value; ++value) {
        include(*value);
        // A tile counts for all its voxels, 512 for the smallest. If a box of 1000 cells has just
        // that tile, 512 is below 1000 and the background joins the range.
        activeCount += static_cast<int64_t>(value.getVoxelCount());
    }
    if (activeCount < resolution.cellCount()) include(tree.background());
}

SparseGrid::Walk SparseGrid::startWalk(size_t jobIndex) {
    // Jobs may start at the same time; the first to get the lock builds the list and the others
    // find it ready.
    const std::scoped_lock lock(walkStart);
    if (leaves.empty()) {
        // Walks visit leaves alone, so active tiles must become leaves first, and the table then
        // has to point at the new ones.
        tree.voxelizeActiveTiles(/*threaded=*/false);
        mapBlocks();
        std::vector<Leaf*> found;
        tree.getNodes(found);
        // A walk takes the first active voxel of a listed leaf without a test, so each one must
        // have some.
        std::erase_if(found, [](const Leaf* leaf) { return leaf->isEmpty(); });
        if (!found.empty()) leaves = std::move(found);
    }
    return {*this, jobIndex};
}

SparseGrid::Walk::Walk(const SparseGrid& grid, size_t firstLeaf) : grid(grid), leaf(firstLeaf) {
    if (!isOver()) voxel = grid.leaves[leaf]->beginValueOn();
}

Vec3i SparseGrid::Walk::cell() const {
    const openvdb::Coord cell = voxel.getCoord() - grid.origin;
    return {cell.x(), cell.y(), cell.z()};
}

void SparseGrid::Walk::storeAndAdvance(float value, size_t jobCount) {
    // This changes a value but no leaf and no active state, so the table and the list stay valid.
    voxel.setValue(value);
    if (++voxel) return;
    leaf += jobCount;
    if (!isOver()) voxel = grid.leaves[leaf]->beginValueOn();
}

} // namespace standin::vdb

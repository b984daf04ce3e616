#include "standin/gridimport/vdb/sparse_grid.h"

#include "standin/gridimport/vdb/serially.h"

namespace standin::vdb {

SparseGrid::SparseGrid(FloatGrid::Ptr grid, const CellLayout& layout)
    : grid(std::move(grid)), tree(this->grid->tree()), origin(layout.origin), resolution(layout.resolution) {}

SparseGrid::~SparseGrid() {
    // Freed here node by node, for the tree's destructor needs memory to do so in parallel.
    tree.root().clear();
    serially([this] { grid.reset(); });
}

float SparseGrid::readClamped(const Vec3i& cell) const {
    return tree.getValue(voxelOf(minEach(maxEach(cell, Vec3i(0)), resolution - Vec3i(1))));
}

void SparseGrid::write(int64_t index, float value) {
    const openvdb::Coord voxel = voxelOf(resolution.cellAt(index));
    // Smoothing may rewrite every cell, which must not fill the empty space with leaves.
    if (tree.getValue(voxel) == value) return;
    leaves.clear();
    tree.setValueOn(voxel, value);
}

void SparseGrid::widenRange(float& min, float& max) const {
    const auto include = [&](float value) {
        min = std::min(min, value);
        max = std::max(max, value);
    };
    int64_t activeCount = 0;
    for (auto value = tree.cbeginValueOn(); value; ++value) {
        include(*value);
        activeCount += static_cast<int64_t>(value.getVoxelCount());
    }
    if (activeCount < resolution.cellCount()) include(tree.background());
}

SparseGrid::Walk SparseGrid::startWalk(size_t jobIndex) {
    const std::scoped_lock lock(walkStart);
    if (leaves.empty()) {
        tree.voxelizeActiveTiles(/*threaded=*/false);
        std::vector<Leaf*> found;
        tree.getNodes(found);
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
    voxel.setValue(value);
    if (++voxel) return;
    leaf += jobCount;
    if (!isOver()) voxel = grid.leaves[leaf]->beginValueOn();
}

} // namespace standin::vdb

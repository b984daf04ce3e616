#include "standin/gridimport/vdb/float_grid.h"

namespace standin::vdb {
namespace {

/// Calls `visit` with the grid as its own type, if its values are one of `Values`.
template <typename... Values, typename Visit>
void visitAs(const openvdb::GridBase& grid, Visit visit) {
    ((grid.isType<GridOf<Values>>() ? visit(static_cast<const GridOf<Values>&>(grid)) : void()), ...);
}

template <typename Visit>
void visitIfReadable(const openvdb::GridBase& grid, Visit visit) {
    visitAs<float, double, openvdb::Vec3s, openvdb::Vec3d, openvdb::Vec3i>(grid, visit);
}

template <typename Value>
float componentOf(const Value& value, int component) {
    if constexpr (openvdb::VecTraits<Value>::IsVec)
        return static_cast<float>(value[component]);
    else
        return static_cast<float>(value);
}

/// Copies the active voxels and tiles below `node`.
template <typename Node>
void copyComponent(const Node& node, int component, FloatTree& out) {
    if constexpr (Node::LEVEL == 0) {
        FloatTree::LeafNodeType& leaf = *out.touchLeaf(node.origin());
        for (auto voxel = node.cbeginValueOn(); voxel; ++voxel)
            leaf.setValueOn(voxel.pos(), componentOf(*voxel, component));
    } else {
        for (auto tile = node.cbeginValueOn(); tile; ++tile)
            out.addTile(Node::LEVEL, tile.getCoord(), componentOf(*tile, component), /*active=*/true);
        for (auto child = node.cbeginChildOn(); child; ++child) copyComponent(*child, component, out);
    }
}

/// What `copyComponent` leaves in the voxels and tiles that are not active.
void clearInactiveValues(FloatTree& tree) {
    const float background = tree.background();
    for (auto value = tree.beginValueOff(); value; ++value) value.setValue(background);
}

} // namespace

int countComponents(const openvdb::GridBase& grid) {
    int count = 0;
    visitIfReadable(grid, [&]<typename Grid>(const Grid&) {
        count = openvdb::VecTraits<typename Grid::ValueType>::Size;
    });
    return count;
}

FloatGrid::Ptr extractComponent(const openvdb::GridBase& grid, int component) {
    FloatGrid::Ptr copy;
    visitIfReadable(grid, [&](const auto& typed) {
        copy = newGrid(componentOf(typed.background(), component), grid.transform());
        copyComponent(typed.tree().root(), component, copy->tree());
    });
    return copy;
}

FloatGrid::Ptr takeScalars(const openvdb::GridBase::Ptr& grid) {
    const auto scalars = openvdb::GridBase::grid<FloatGrid>(grid);
    // An instance shares its tree with the grid that it copies.
    if (!scalars || !scalars->isTreeUnique()) return extractComponent(*grid, 0);
    clearInactiveValues(scalars->tree());
    // Like a copy, it must not be resampled as the kind of grid that it was, such as a level set.
    scalars->clearMetadata();
    return scalars;
}

FloatGrid::Ptr sumWeighted(const std::array<FloatGrid::Ptr, 3>& grids, const openvdb::Vec3d& weights) {
    const auto weigh = [&](float x, float y, float z) { return static_cast<float>(weights.dot({x, y, z})); };
    const FloatGrid::Ptr sum = newGrid(
        weigh(grids[0]->background(), grids[1]->background(), grids[2]->background()), grids[0]->transform());
    for (int i = 0; i < 3; ++i) {
        if (weights[i] != 0.0) sum->tree().topologyUnion(grids[i]->tree());
    }

    // What remains a tile in the union has one value in each grid that counts.
    const FloatGrid::ConstUnsafeAccessor x(grids[0]->tree()), y(grids[1]->tree()), z(grids[2]->tree());
    for (auto value = sum->beginValueOn(); value; ++value) {
        const openvdb::Coord voxel = value.getCoord();
        value.setValue(weigh(x.getValue(voxel), y.getValue(voxel), z.getValue(voxel)));
    }
    return sum;
}

} // namespace standin::vdb

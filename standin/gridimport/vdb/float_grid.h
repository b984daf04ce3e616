#pragma once

#include <openvdb/Grid.h>

#include <array>

namespace standin::vdb {

template <typename Value>
using GridOf = openvdb::Grid<typename openvdb::tree::Tree4<Value, 5, 4, 3>::Type>;

/// The one kind of grid that this library works on. Its inactive voxels hold the background.
using FloatGrid = GridOf<float>;
using FloatTree = FloatGrid::TreeType;

/// An empty grid from OpenVDB's registry, whose virtual operations are thus the ones compiled into OpenVDB.
template <typename Value>
typename GridOf<Value>::Ptr newGrid(const Value& background, const openvdb::math::Transform& transform) {
    const auto grid =
        std::static_pointer_cast<GridOf<Value>>(openvdb::GridBase::createGrid(GridOf<Value>::gridType()));
    grid->tree().root().setBackground(background, /*updateChildNodes=*/false);
    grid->setTransform(transform.copy());
    return grid;
}

/// 1 for a grid of floats or doubles, 3 for one of vectors, and 0 for any other.
int countComponents(const openvdb::GridBase& grid);

/// A copy of the active values of one component, which must lie below `countComponents`.
FloatGrid::Ptr extractComponent(const openvdb::GridBase& grid, int component);

/// The grid itself, when it is a grid of floats whose voxels no other grid shares, made as bare as a copy:
/// inactive values of the background, and no metadata. Otherwise a copy of its active values. Either is as
/// `extractComponent(*grid, 0)` would be; `grid` is changed and must not be read as it was.
FloatGrid::Ptr takeScalars(const openvdb::GridBase::Ptr& grid);

/// The weighted sum of three grids that have the same transform.
FloatGrid::Ptr sumWeighted(const std::array<FloatGrid::Ptr, 3>& grids, const openvdb::Vec3d& weights);

} // namespace standin::vdb

/*
 * Turns plain descriptions of grids into OpenVDB grids and writes them to a file or a stream. For
 * each description the value type is chosen first, then the voxels are filled, and the name,
 * transform and class are set last. The work runs inside `serially`, after `initialize` has
 * registered the grid types.
 */
#include "tests/support/vdb_file.h"

#include "standin/gridimport/vdb/float_grid.h"
#include "standin/gridimport/vdb/serially.h"

#include <openvdb/io/Stream.h>
#include <openvdb/openvdb.h>
#include <openvdb/tools/LevelSetSphere.h>

#include <fstream>

namespace test {
namespace {

using VoxelTransform = openvdb::math::Transform;

openvdb::Coord toCoord(const Vec3i& v) {
    return {v.x, v.y, v.z};
}

template <typename Value>
Value toValue(const Vector& v) {
    // Vectors pass through single precision, and integer ones lose their fraction: 2.7 becomes 2.
    if constexpr (openvdb::VecTraits<Value>::IsVec)
        return Value(openvdb::Vec3s(v.x, v.y, v.z));
    else
        return v.x;
}

VoxelTransform::Ptr makeTransform(const VdbGrid& grid) {
    if (grid.isFrustum)
        return VoxelTransform::createFrustumTransform({openvdb::Vec3d(0.0), openvdb::Vec3d(9.0)}, 0.5, 4.0);
    // OpenVDB multiplies row vectors from the left, so the axes fill the first three rows and the
    // offset the fourth. The last column stays that of the identity, which a linear transform
    // needs.
    openvdb::Mat4d matrix = openvdb::Mat4d::identity();
    for (int row = 0; row < 4; ++row) {
        const Vector& image = row < 3 ? grid.voxelToWorld.axis[row] : grid.voxelToWorld.offset;
        for (int column = 0; column < 3; ++column) matrix(row, column) = image[column];
    }
    return VoxelTransform::createLinearTransform(matrix);
}

template <typename Value>
openvdb::GridBase::Ptr makeVolume(const VdbGrid& wanted) {
    const auto grid = standin::vdb::newGrid(toValue<Value>(wanted.background), VoxelTransform());
    // The box includes its last cell, hence the minus one: 16 cells from -4 end at 11.
    for (const auto& [first, size, value, isActive] : wanted.fills)
        grid->fill({toCoord(first), toCoord(first + size - Vec3i(1))}, toValue<Value>(value), isActive);
    for (const auto& [first, size, field] : wanted.blocks) {
        for (int64_t i = 0; i < size.cellCount(); ++i) {
            const Vector value = field(size.cellAt(i).toVector());
            // A cell skipped here keeps what a fill has put there.
            if (value != wanted.background)
                grid->tree().setValueOn(toCoord(first + size.cellAt(i)), toValue<Value>(value));
        }
    }
    return grid;
}

openvdb::GridBase::Ptr makeVoxels(const VdbGrid& wanted) {
    using enum VdbGrid::Values;
    switch (wanted.values) {
    case doubles: return makeVolume<double>(wanted);
    case vectors: return makeVolume<openvdb::Vec3s>(wanted);
    case doubleVectors: return makeVolume<openvdb::Vec3d>(wanted);
    case intVectors: return makeVolume<openvdb::Vec3i>(wanted);
    // A grid without points; fills, blocks and background are not used.
    case points: return openvdb::GridBase::createGrid(openvdb::points::PointDataGrid::gridType());
    // Halves are floats in memory too, and shrink only when written.
    default: return makeVolume<float>(wanted);
    }
}

openvdb::GridCPtrVec makeGrids(const std::vector<VdbGrid>& wantedGrids) {
    openvdb::GridCPtrVec grids;
    openvdb::GridBase::Ptr grid;
    for (const VdbGrid& wanted : wantedGrids) {
        // An instance copies the grid of the previous round, so it cannot come first in the list.
        // The copy shares the voxels but gets its own name and transform below.
        grid = wanted.isInstance ? grid->copyGrid() : makeVoxels(wanted);
        grid->setName(wanted.name);
        grid->setTransform(makeTransform(wanted));
        grid->setSaveFloatAsHalf(wanted.values == VdbGrid::Values::halves);
        grid->setGridClass(wanted.isLevelSet ? openvdb::GRID_LEVEL_SET : openvdb::GRID_FOG_VOLUME);
        grids.push_back(grid);
    }
    return grids;
}

} // namespace

void VdbFile::write(const std::string& path) const {
    standin::vdb::serially([&] {
        openvdb::initialize();
        openvdb::MetaMap numbers;
        for (const auto& [key, number] : metadata) numbers.insertMeta(key, openvdb::DoubleMetadata(number));
        if (!isStreamed) return openvdb::io::File(path).write(makeGrids(grids), numbers);
        // Binary mode keeps Windows from changing bytes that look like line ends.
        std::ofstream out(path, std::ios::binary);
        openvdb::io::Stream(out).write(makeGrids(grids), numbers);
    });
}

void writeLevelSetSphere(const std::string& path, const std::string& gridName, float radius,
                         float voxelSize) {
    standin::vdb::serially([&] {
        openvdb::initialize();
        const auto sphere = openvdb::tools::createLevelSetSphere<openvdb::FloatGrid>(radius, {}, voxelSize);
        sphere->setName(gridName);
        openvdb::io::File(path).write({sphere});
    });
}

} // namespace test

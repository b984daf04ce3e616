#pragma once

#include "tests/support/frames.h"

#include <map>
#include <optional>
#include <string>

// OpenVDB files, written by OpenVDB, for tests that link `vdb_file`. Its headers compile slowly and stay
// out of this one.
//
//     const test::VdbGrid smoke{.name = "density", .blocks = {{Vec3i(-4), Vec3i(16), test::scalars(field)}}};
//     test::VdbFile{.grids = {smoke}}.write(path);

namespace test {

/// A grid of single numbers takes the x of each vector that describes it.
inline VectorField scalars(ScalarField field) {
    return [field](const Vector& p) { return Vector(field(p)); };
}

struct VdbGrid {
    enum class Values { floats, halves, doubles, vectors, doubleVectors, intVectors, points };

    /// Voxels whose `field`, which starts at 0 in `first`, equals the background are left inactive.
    struct Block {
        Vec3i first;
        Vec3i size;
        VectorField field;
    };

    /// A box of one value, stored as tiles where it covers them.
    struct Fill {
        Vec3i first;
        Vec3i size;
        Vector value;
        bool isActive = true;
    };

    std::string name;
    Values values = Values::floats;
    Transform voxelToWorld = Transform::identity();
    /// Replaces `voxelToWorld` by a transform that is not linear.
    bool isFrustum = false;
    bool isLevelSet = false;
    Vector background{};
    /// Applied before the blocks.
    std::vector<Fill> fills{};
    std::vector<Block> blocks{};
    /// Shares the voxels of the grid before it, and has none of its own.
    bool isInstance = false;
};

struct VdbFile {
    std::vector<VdbGrid> grids;
    std::map<std::string, double> metadata{};
    /// Written as to a pipe, without the offsets of its grids.
    bool isStreamed = false;

    void write(const std::string& path) const;
};

/// A level set of a sphere, as OpenVDB makes one, alone in a file: distances in world units, negative
/// inside, in a band three voxels wide on either side of the surface.
void writeLevelSetSphere(const std::string& path, const std::string& gridName, float radius, float voxelSize);

} // namespace test

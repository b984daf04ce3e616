#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

// What an OpenVDB file holds, for explaining why it cannot be read and for choosing its look.

namespace standin {

/// A grid as the file lists it.
struct VdbGridSummary {
    std::string name;
    /// As OpenVDB names it: "level set", "fog volume", "staggered" or "unknown".
    std::string gridClass;
    /// Such as "float" or "vec3s".
    std::string valueType;
    /// 1 for a grid of floats or doubles, 3 for one of vectors, and 0 for one that no channel can take.
    int components = 0;
    /// Whether the grid's voxels lie in rows, as the import library needs; a frustum's do not.
    bool isLinear = true;

    bool isLevelSet() const { return gridClass == "level set"; }
};

/// The grids of the file at `path`, from its list of grids, their metadata and their transforms. The voxels
/// are read only for the grids named in `readWhole`, to learn whether they are sound. Null when anything read
/// is damaged, or when this build reads no OpenVDB files. Throws `std::bad_alloc`.
std::optional<std::vector<VdbGridSummary>> describeVdbGrids(const std::string& path,
                                                            std::span<const std::string> readWhole);

/// A grid that a mapping text feeds into a channel.
struct MappedGrid {
    int channel;
    std::string name;
};

/// The pairs of a mapping text, in its order. Throws `std::bad_alloc`.
std::vector<MappedGrid> mappedGrids(const std::string& mapping);

/// Why the import library found nothing to read in the file at `path` with `mapping`: a damaged file,
/// or one whose grids the mapping does not take, in which case it names them and a mapping that would.
std::string explainUnreadableVdb(const std::string& path, std::span<const MappedGrid> mapping);

/// A line for the user when `mapping` gives a vector grid of the file at `path` channels that do not come
/// three in a row, which the import library then leaves out. Nothing when the file cannot be read.
std::optional<std::string> findPartlyMappedVector(const std::string& path,
                                                  std::span<const MappedGrid> mapping);

/// The channel of the first level set that `mapping` takes from the file at `path`.
std::optional<int> findMappedLevelSet(const std::string& path, std::span<const MappedGrid> mapping);

} // namespace standin

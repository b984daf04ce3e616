/*
 * Lists the grids of an OpenVDB file: it opens the file, summarizes each grid's description, then
 * reads whole the grids that the caller names. An exception on the way, other than
 * `std::bad_alloc`, turns the entire result into null.
 */
#include "standin/preview/vdb_contents.h"

#include "standin/gridimport/vdb/float_grid.h"
#include "standin/gridimport/vdb/grid_file.h"
#include "standin/gridimport/vdb/serially.h"

#include <openvdb/openvdb.h>

#include <fstream>

namespace standin {
namespace {

VdbGridSummary summarize(const openvdb::GridBase& grid) {
    return {.name = grid.getName(),
            .gridClass = openvdb::GridBase::gridClassToString(grid.getGridClass()),
            .valueType = grid.valueType(),
            .components = vdb::countComponents(grid),
            .isLinear = grid.transform().isLinear()};
}

std::vector<VdbGridSummary> readSummaries(std::istream& stream, std::span<const std::string> readWhole) {
    openvdb::initialize();
    vdb::GridFile file(stream);
    std::vector<VdbGridSummary> grids;
    for (const openvdb::GridBase::ConstPtr& grid : file.describeGrids()) grids.push_back(summarize(*grid));
    // The grids found are dropped: the call is made for the exception that damaged voxels raise,
    // which discards the summaries as well.
    for (const std::string& name : readWhole) file.findGrid(name);
    return grids;
}

} // namespace

std::optional<std::vector<VdbGridSummary>> describeVdbGrids(const std::string& path,
                                                            std::span<const std::string> readWhole) {
    std::ifstream stream(path, std::ios::binary);
    if (!stream) return std::nullopt;
    try {
        return vdb::serially([&] { return readSummaries(stream, readWhole); });
    } catch (const std::bad_alloc&) {
        // Running out of memory says nothing about the file, so it must not pass for damage.
        throw;
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace standin

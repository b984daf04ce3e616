#include "cache/io/grid_mappings.h"
#include "standin/preview/vdb_contents.h"

#include <algorithm>
#include <ranges>

namespace standin {
namespace {

std::string inQuotes(const std::string& text) {
    return '"' + text + '"';
}

/// The grids in a line, such as `"ls" (level set of float), "v" (fog volume of vec3s)`.
std::string listOf(const std::vector<VdbGridSummary>& grids) {
    std::string list;
    for (const VdbGridSummary& grid : grids) {
        if (!list.empty()) list += ", ";
        list += inQuotes(grid.name) + " (" + grid.gridClass + " of " + grid.valueType + ")";
    }
    return list;
}

/// A mapping that reads `grid`: a vector into the velocity, anything else into the smoke.
std::string mappingFor(const VdbGridSummary& grid) {
    using namespace GridChannels;
    std::string mapping;
    for (int channel = 0; channel < grid.components; ++channel)
        mapping +=
            std::to_string((grid.components == 1 ? ChSmoke : ChVelX) + channel) + ',' + grid.name + ';';
    return mapping;
}

/// Whether the import library reads `grid` through `mappingFor(grid)`, and the user can give that text as it
/// is shown: in double quotes, which keep all but these characters as they are on a command line.
bool canBeMapped(const VdbGridSummary& grid) {
    if (grid.components == 0 || !grid.isLinear || grid.name.empty()) return false;
    if (grid.name.find_first_of("\"\\$`") != grid.name.npos) return false;
    // A ";" in the name would end its entry.
    const std::vector<MappedGrid> read = mappedGrids(mappingFor(grid));
    return std::ranges::all_of(read, [&](const MappedGrid& mapped) { return mapped.name == grid.name; });
}

bool isNamedIn(std::span<const std::string> names, const VdbGridSummary& grid) {
    return std::ranges::find(names, grid.name) != names.end();
}

/// Why the import library read none of the grids that `mappedNames` holds.
std::string whyNoneIsRead(const std::vector<VdbGridSummary>& grids,
                          std::span<const std::string> mappedNames) {
    const auto isReadButNotLinear = [&](const VdbGridSummary& grid) {
        return isNamedIn(mappedNames, grid) && grid.components > 0 && !grid.isLinear;
    };
    // The import library reads all of the mapped grids, or none.
    if (const auto grid = std::ranges::find_if(grids, isReadButNotLinear); grid != grids.end())
        return "the transform of " + inQuotes(grid->name) + " is not linear, so its voxels cannot be read";
    const bool namesAGrid =
        std::ranges::any_of(grids, [&](const VdbGridSummary& grid) { return isNamedIn(mappedNames, grid); });
    return namesAGrid ? "the mapped grids cannot be read as they are mapped"
                      : "it has none of the mapped grids";
}

/// Why no mapping can be offered, when a grid that the mapping leaves out would be read but for its
/// transform. Empty otherwise.
std::string whyNoneCanBeMapped(const std::vector<VdbGridSummary>& grids,
                               std::span<const std::string> mappedNames) {
    const auto isUnmappedAndNotLinear = [&](const VdbGridSummary& grid) {
        return !isNamedIn(mappedNames, grid) && grid.components > 0 && !grid.isLinear;
    };
    const auto grid = std::ranges::find_if(grids, isUnmappedAndNotLinear);
    if (grid == grids.end()) return {};
    return "; the transform of " + inQuotes(grid->name) + " is not linear, so no mapping reads it";
}

std::string adviceOn(const std::vector<VdbGridSummary>& grids, std::span<const std::string> mappedNames) {
    if (grids.empty()) return "the file holds no grid";
    const std::string advice = whyNoneIsRead(grids, mappedNames) + "; it holds " + listOf(grids);
    const auto mappable = std::ranges::find_if(grids, canBeMapped);
    if (mappable == grids.end()) return advice + whyNoneCanBeMapped(grids, mappedNames);
    return advice + "; --mapping " + inQuotes(mappingFor(*mappable)) + " would read " +
           inQuotes(mappable->name);
}

bool channelExists(int channel) {
    return channel >= 0 && channel < GridChannels::slotCount && *GridChannels::importName(channel) != '\0';
}

/// "7", or "8 and 9".
std::string numbersFrom(int first, int count) {
    const std::string number = std::to_string(first);
    return count == 1 ? number : number + " and " + std::to_string(first + 1);
}

/// The complaint about the channels that a vector grid is mapped to, when they leave some of them unread.
/// The import library reads a vector into each three channels in a row, from the lowest of the row on.
std::optional<std::string> findLeftOverChannels(const VdbGridSummary& vector, std::vector<int> channels) {
    std::ranges::sort(channels);
    const auto [end, last] = std::ranges::unique(channels);
    channels.erase(end, last);
    const auto isGap = [](int low, int high) { return high != low + 1; };
    for (auto row = channels.begin(); row != channels.end();) {
        const auto lastInRow = std::adjacent_find(row, channels.end(), isGap);
        const auto next = lastInRow == channels.end() ? lastInRow : lastInRow + 1;
        const int leftOver = static_cast<int>(next - row) % 3;
        if (leftOver != 0) {
            const int lowest = *(next - leftOver);
            const std::string mapped = "the vector grid " + inQuotes(vector.name) + " is mapped to channel" +
                                       (leftOver == 1 ? " " : "s ") + numbersFrom(lowest, leftOver);
            const std::string offer = " channels in a row, such as " + inQuotes(mappingFor(vector));
            std::vector<int> missing;
            for (int channel = lowest + leftOver; channel < lowest + 3; ++channel) {
                if (!channelExists(channel)) missing.push_back(channel);
            }
            if (missing.empty()) {
                return mapped + " but not to " + numbersFrom(lowest + leftOver, 3 - leftOver) +
                       "; it takes three" + offer;
            }
            return mapped + ", and channel" + (missing.size() == 1 ? " " : "s ") +
                   numbersFrom(missing.front(), static_cast<int>(missing.size())) +
                   (missing.size() == 1 ? " does" : " do") + " not exist; it takes three existing" + offer;
        }
        row = next;
    }
    return std::nullopt;
}

} // namespace

std::vector<MappedGrid> mappedGrids(const std::string& mapping) {
    CacheIO::GridMappings parsed;
    if (!CacheIO::parseMappings(mapping.c_str(), parsed)) throw std::bad_alloc();
    std::vector<MappedGrid> grids;
    for (const CacheIO::GridMapping& pair : parsed) grids.push_back({pair.channel, pair.name.ptr()});
    return grids;
}

std::string explainUnreadableVdb(const std::string& path, std::span<const MappedGrid> mapping) {
    const auto names = mapping | std::views::transform(&MappedGrid::name);
    const std::vector<std::string> mappedNames(names.begin(), names.end());
    // Only the mapped grids' voxels were read, so only they can show damage beyond the list of grids.
    const std::optional<std::vector<VdbGridSummary>> grids = describeVdbGrids(path, mappedNames);
    if (!grids) return "the file is damaged";
    return adviceOn(*grids, mappedNames);
}

std::optional<std::string> findPartlyMappedVector(const std::string& path,
                                                  std::span<const MappedGrid> mapping) {
    const std::optional<std::vector<VdbGridSummary>> grids = describeVdbGrids(path, {});
    if (!grids) return std::nullopt;
    for (const VdbGridSummary& grid : *grids) {
        if (grid.components != 3) continue;
        std::vector<int> channels;
        for (const MappedGrid& mapped : mapping) {
            if (mapped.name == grid.name) channels.push_back(mapped.channel);
        }
        if (auto complaint = findLeftOverChannels(grid, std::move(channels))) return complaint;
    }
    return std::nullopt;
}

std::optional<int> findMappedLevelSet(const std::string& path, std::span<const MappedGrid> mapping) {
    const std::optional<std::vector<VdbGridSummary>> grids = describeVdbGrids(path, {});
    if (!grids) return std::nullopt;
    for (const MappedGrid& mapped : mapping) {
        const auto grid = std::ranges::find(*grids, mapped.name, &VdbGridSummary::name);
        const bool isChannel = mapped.channel >= 0 && mapped.channel < GridChannels::slotCount;
        if (isChannel && grid != grids->end() && grid->isLevelSet() && grid->components == 1)
            return mapped.channel;
    }
    return std::nullopt;
}

} // namespace standin

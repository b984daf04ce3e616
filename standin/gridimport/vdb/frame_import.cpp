/*
 * Turns an OpenVDB file into the channels of a frame. `importFrame` settles the mappings and turns
 * exceptions into results, while `readFrame` reads the mapped grids, aligns them, converts
 * velocities and hands the grids over, in that order. `MappedGrids` carries the grids through
 * these steps, and entry i of its `grids` belongs to entry i of its `places`. The frame is not
 * written to until reading, aligning and converting have succeeded.
 */
#include "standin/gridimport/vdb/frame_import.h"

#include "standin/gridimport/vdb/grid_file.h"
#include "standin/gridimport/vdb/serially.h"
#include "standin/gridimport/vdb/sparse_grid.h"

#include <fstream>

namespace standin::vdb {
namespace {

using namespace GridChannels;
using Mappings = std::span<const CacheIO::GridMapping>;

/// The grids of a file that a frame shows, in the order of their mappings. The components of a vector
/// follow one another.
struct MappedGrids {
    struct Place {
        int channel;
        int component;
    };

    std::vector<FloatGrid::Ptr> grids;
    std::vector<Place> places;
    uint32_t channelMask = 0;

    /// The first mapping that fills a channel keeps it. The first channel of single numbers to show a grid
    /// takes its voxels, which the others copy.
    void add(const openvdb::GridBase::Ptr& grid, int firstChannel) {
        const int count = countComponents(*grid);
        // For a vector `bit(3) - 1` is 0b111, which is then moved up to its first channel; one
        // occupied channel of the three rejects the whole vector. A grid of an unreadable kind has
        // a count of 0, so it wants no bits and adds nothing.
        const uint32_t wanted = (bit(count) - 1) << firstChannel;
        if (channelMask & wanted) return;
        channelMask |= wanted;
        // When `takeScalars` keeps the file's grid, it returns that same object, which this
        // comparison finds. Taking it twice would leave two channels writing to one tree.
        const bool isTaken =
            std::ranges::any_of(grids, [&](const FloatGrid::Ptr& held) { return held == grid; });
        for (int component = 0; component < count; ++component) {
            grids.push_back(count == 1 && !isTaken ? takeScalars(grid) : extractComponent(*grid, component));
            places.push_back({firstChannel + component, component});
        }
    }

    // The channel must be in `places`, or the index lies past the end. `convertVelocity` checks
    // the mask first for that reason.
    FloatGrid::Ptr& gridOf(int channel) {
        return grids[std::ranges::find(places, channel, &Place::channel) - places.begin()];
    }
};

// A channel out of range gives false, which lets `startsVector` look below channel 0 and beyond
// the last slot.
bool isMapped(Mappings mappings, int channel, std::string_view name) {
    return channel >= 0 && channel < slotCount && std::ranges::any_of(mappings, [&](const auto& mapping) {
               return mapping.channel == channel && mapping.name.view() == name;
           });
}

/// Whether the name stands on three channels from `channel` on, once the vectors below have taken theirs.
bool startsVector(Mappings mappings, int channel, std::string_view name) {
    // If a name stands on channels 0 to 5, channel 3 has three below it and starts a second
    // vector, while channel 1 has one below it and starts none.
    int below = 0;
    while (isMapped(mappings, channel - below - 1, name)) ++below;
    return below % 3 == 0 && isMapped(mappings, channel + 1, name) && isMapped(mappings, channel + 2, name);
}

MappedGrids readMappedGrids(GridFile& file, Mappings mappings) {
    MappedGrids mapped;
    for (const CacheIO::GridMapping& mapping : mappings) {
        if (mapping.channel < 0 || mapping.channel >= slotCount) continue;
        const openvdb::GridBase::Ptr grid = file.findGrid(mapping.name.view());
        // The mappings for a vector's second and third channels fail `startsVector` and are passed
        // over, because the one for its first channel adds all three components.
        if (grid &&
            (countComponents(*grid) == 1 || startsVector(mappings, mapping.channel, mapping.name.view())))
            mapped.add(grid, mapping.channel);
    }
    return mapped;
}

/// Turns world units per second into cells per second.
void convertVelocity(MappedGrids& mapped, const Transform& worldToCell) {
    // A rotated transform mixes the components, so fewer than three cannot be converted.
    if ((mapped.channelMask & velocityMask) != velocityMask) return;
    // Holds on to the unconverted grids, because the loop replaces the entries one by one and each
    // sum needs all three originals. They must have been aligned, as `sumWeighted` expects one
    // transform.
    const std::array world{mapped.gridOf(ChVelX), mapped.gridOf(ChVelY), mapped.gridOf(ChVelZ)};
    const auto& [x, y, z] = worldToCell.axis;
    // The weights are one row of the matrix whose columns are x, y and z. With voxels of size 0.5
    // the first row is (2, 0, 0), so 3 units per second along x become 6 cells per second.
    for (int axis = 0; axis < 3; ++axis)
        mapped.gridOf(ChVelX + axis) = sumWeighted(world, {x[axis], y[axis], z[axis]});
}

/// Hands the grids to the frame's channels: all of them, or none when memory runs out.
void fillChannels(MappedGrids& mapped, const CellLayout& layout, ZorvaneFrameData& frame) {
    // Owns the handles until nothing more has to be allocated, so an exception on the way frees
    // them.
    std::vector<std::unique_ptr<GridHandle>> handles;
    std::array<GridChannelProxy<float>, slotCount> channels;
    for (size_t i = 0; i < mapped.grids.size(); ++i) {
        const auto [channel, component] = mapped.places[i];
        // Component 0 opens a new handle and the next ones join it, which relies on a vector's
        // components following one another.
        if (component == 0) handles.push_back(std::make_unique<GridHandle>());
        handles.back()->components[component].emplace(std::move(mapped.grids[i]), layout);
        // `DeleteVDBgridData` counts this down again, so it must match the number of components
        // filled in.
        ++handles.back()->heldCount;
        if (!channels[channel].newData()) throw std::bad_alloc();
        GridChannelData<float>& record = *channels[channel].data;
        record.refCount = 1;
        record.vdbGrid = handles.back().get();
        record.vdbIndex = component;
        record.res = layout.resolution;
    }

    // Only now do the records own the handles.
    for (const auto [channel, component] : mapped.places) {
        channels[channel].data->isVdb = true;
        channels[channel].present = true;
        frame.channels[channel] = channels[channel];
    }
    for (std::unique_ptr<GridHandle>& handle : handles) static_cast<void>(handle.release());
}

ReadResult readFrame(const char* path, Mappings mappings, bool headerOnly, ZorvaneFrameData& frame,
                     int& isTimed) {
    std::ifstream stream(path, std::ios::binary);
    if (!stream) return ReadResult::notOpened;
    GridFile file(stream);
    const std::optional<double> time = file.findNumber("frameTime");
    const std::optional<double> timeStep = file.findNumber("frameTimeStep");

    MappedGrids mapped = readMappedGrids(file, mappings);
    // `alignGrids` reads the first grid, so an empty list must not reach it.
    if (mapped.grids.empty()) return ReadResult::broken;
    const CellLayout layout = alignGrids(mapped.grids);
    // Even a header needs the grids read and aligned, because the resolution comes from their
    // active voxels.
    if (!headerOnly) {
        convertVelocity(mapped, layout.worldToCell);
        fillChannels(mapped, layout, frame);
    }

    frame.channelMask = mapped.channelMask;
    frame.resolution = layout.resolution;
    frame.transform = layout.worldToCell;
    frame.flags.set(FrameFlag::downsampled, layout.isDownsampled);
    if (time) frame.headerBlock.frameTime = *time;
    // An empty optional compares as less than any number, so a missing step fails this test and is
    // not dereferenced.
    if (timeStep > 0.0) frame.frameTimeStep = static_cast<float>(*timeStep);
    isTimed = time.has_value();
    return ReadResult::ok;
}

} // namespace

ReadResult importFrame(const char* path, Mappings mappings, bool headerOnly, ZorvaneFrameData& frame,
                       int& isTimed) noexcept {
    CacheIO::GridMappings defaults;
    if (mappings.empty()) {
        const bool parsed = CacheIO::parseMappings(CacheIO::defaultMappings().ptr(), defaults);
        if (!parsed || defaults.empty()) return ReadResult::vdbOutOfMemory;
        // The span now points into `defaults`, which therefore has to live as long as the import
        // runs.
        mappings = defaults;
    }
    try {
        // Grids that are not handed over are local to `readFrame`, so their destruction stays on
        // this thread too.
        return serially([&] { return readFrame(path, mappings, headerOnly, frame, isTimed); });
    } catch (const std::bad_alloc&) {
        return ReadResult::vdbOutOfMemory;
    } catch (...) {
        return ReadResult::broken;
    }
}

} // namespace standin::vdb

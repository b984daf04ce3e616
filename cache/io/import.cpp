/*
 * Loads Field3D and OpenVDB files through their import libraries. Each import resets the frame,
 * checks that the library is ready, parses the mapping and lets the library fill the frame. Only a
 * result of ok goes on to the finishing steps that both share.
 */
#include "cache/io/import.h"

#include "cache/frame/frame_data.h"
#include "cache/io/grid_mappings.h"
#include "foundation/zorutils/log.h"
#include "grid/finite_values.h"
#include "grid/import_entry_points.h"

#include <algorithm>

namespace {

bool hasLibraryHeldGrid(const ZorvaneFrameData& frame) {
    return std::ranges::any_of(frame.channels,
                               [](const auto& channel) { return channel.data && channel.data->isVdb; });
}

/// The names of the grids that the mapping gives a channel, such as `"vel" or "velocity"`. The library
/// reads the first of them that the file holds.
ZorString namesOfGrids(const CacheIO::GridMappings& mappings, int channel) {
    // For "2,vel;2,velocity;" channel 2 gets both quoted names joined by "or", while channel 3,
    // which is not listed, gets its own import name.
    ZorString names;
    for (const CacheIO::GridMapping& mapping : mappings) {
        if (mapping.channel != channel) continue;
        if (!names.empty()) names += " or ";
        names += ZorString::format("\"%s\"", mapping.name.ptr());
    }
    return names.empty() ? ZorString::format("\"%s\"", GridChannels::importName(channel)) : names;
}

void mendInfinities(ZorvaneFrameData& frame, const char* path, const CacheIO::GridMappings& mappings) {
    for (int channel = 0; channel < GridChannels::slotCount; ++channel) {
        // This calls the overload for one channel; it is no recursion.
        if (frame.channels[channel].present)
            mendInfinities(frame.channels[channel], path, namesOfGrids(mappings, channel).ptr());
    }
}

ReadResult finishImport(ZorvaneFrameData& frame, const char* path, const CacheIO::GridMappings& mappings,
                        ReadResult outOfMemory) {
    // Grids that stay in the library need canHoldGrids as well as canImport, so an import that
    // went well can still end as libraryMissing.
    if (hasLibraryHeldGrid(frame) && !GridImport::vdb.canHoldGrids()) {
        frame.releaseChannels();
        return ReadResult::libraryMissing;
    }
    frame.dropPartialVelocity();
    mendInfinities(frame, path, mappings);
    return frame.setPlaceholderGridData() ? ReadResult::ok : outOfMemory;
}

} // namespace

ReadResult importF3D(const char* path, ZorvaneFrameData* frame, const char* mappingText, bool headerOnly) {
    frame->reset(headerOnly);
    if (!GridImport::f3d.canImport()) return ReadResult::libraryMissing;

    CacheIO::GridMappings mappings;
    if (!CacheIO::parseMappings(mappingText, mappings)) return ReadResult::f3dOutOfMemory;
    // Unlike importVDB, which passes an empty mapping on, this import needs at least one pair.
    if (mappings.empty()) {
        logMessage("Trying to import F3D files with no mappings specified!\n");
        return ReadResult::noMappings;
    }

    // The library's answer is taken as a ReadResult as it is, so both sides must number the
    // results alike.
    const auto result = static_cast<ReadResult>(
        GridImport::f3d.ImportFrameF3D(path, frame, headerOnly, mappings.data(), mappings.count()));
    return result == ReadResult::ok ? finishImport(*frame, path, mappings, ReadResult::f3dOutOfMemory)
                                    : result;
}

ReadResult importVDB(const char* path, ZorvaneFrameData* frame, const char* mappingText, bool headerOnly,
                     RuxUtils::ThreadManager* threadManager) {
    frame->reset(headerOnly);
    if (!GridImport::vdb.canImport()) return ReadResult::libraryMissing;

    CacheIO::GridMappings mappings;
    if (!CacheIO::parseMappings(mappingText, mappings)) return ReadResult::vdbOutOfMemory;

    int fileTimed = 0;
    const auto result = static_cast<ReadResult>(GridImport::vdb.ImportFrameVDB(
        path, frame, &fileTimed, headerOnly, mappings.data(), mappings.count(), threadManager));
    // After a good import loadFile sees this flag and keeps the frame time instead of overwriting
    // it with the frame index.
    if (fileTimed != 0) frame->flags.set(FrameFlag::timedByFile);
    return result == ReadResult::ok ? finishImport(*frame, path, mappings, ReadResult::vdbOutOfMemory)
                                    : result;
}

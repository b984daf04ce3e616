/*
 * Decodes a whole grid file in memory and fills a frame from it: resolution, transform, flag and
 * time first, then a channel for each mapping whose name the file has. `behaviour` picks the
 * function that stores the cells. Failures to decode or to store come back as the caller's own
 * `damaged` and `outOfMemory`.
 */
#include "standin/gridimport/testing/plain_import.h"

#include "foundation/ruxutils/files.h"
#include "standin/gridimport/testing/held_grid.h"
#include "standin/gridimport/testing/plain_grid_file.h"

namespace standin {
namespace {

std::string readAll(FILE* file) {
    // A negative size counts as 0, and the second resize drops what `fread` did not deliver, so a
    // short read gives a shorter string and no trailing zeros.
    std::string bytes(static_cast<size_t>(std::max<int64_t>(os::fileSize(file), 0)), '\0');
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    return bytes;
}

bool copyGrid(GridChannelProxy<float>& channel, const Vec3i& res, std::span<const float> cells) {
    if (!channel.allocate(res)) return false;
    std::ranges::copy(cells, channel.data->cells.data());
    return true;
}

} // namespace

ReadResult PlainImport::read(const char* path, ZorvaneFrameData& frame, int& isTimed) const {
    const RuxUtils::FileHandle handle(RuxUtils::fopenUtf8(path, "rb"));
    if (!handle) return ReadResult::notOpened;
    const std::optional<PlainGridFile> file = PlainGridFile::decode(readAll(handle.get()));
    if (!file) return damaged;

    frame.resolution = file->resolution;
    frame.transform = file->transform;
    frame.flags.set(FrameFlag::downsampled, file->downsampled);
    frame.headerBlock.frameTime = file->frameTime.value_or(0.0);
    isTimed = file->frameTime.has_value();

    // Declared outside the loop because the loop walks a span of it.
    CacheIO::GridMappings defaults;
    if (mappings.empty() && !CacheIO::parseMappings(CacheIO::defaultMappings().ptr(), defaults))
        return outOfMemory;
    const auto store = behaviour == ImportBehaviour::holdsGrids ? holdGrid : copyGrid;
    for (const CacheIO::GridMapping& mapping :
         mappings.empty() ? std::span<const CacheIO::GridMapping>(defaults) : mappings) {
        const auto grid = file->grids.find(mapping.name.ptr());
        if (grid == file->grids.end() || mapping.channel < 0 || mapping.channel >= GridChannels::slotCount)
            continue;
        frame.channelMask |= GridChannels::bit(mapping.channel);
        // With `headerOnly` the mask still names the channel, but no cells are stored.
        if (!headerOnly && !store(frame.channels[mapping.channel], frame.resolution, grid->second))
            return outOfMemory;
    }
    return frame.channelMask != 0 ? ReadResult::ok : ReadResult::broken;
}

} // namespace standin

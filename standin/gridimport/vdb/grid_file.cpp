/*
 * Reads an OpenVDB file grid by grid from one stream. The constructor reads the header and
 * metadata and lists the grids, jumping over their voxels if the file has offsets and reading them
 * on the spot if not. Later `read` loads a listed grid once, on demand, and `describe` reads just
 * its metadata and transform. These steps share the stream's position, so they must not run at the
 * same time.
 */
#include "standin/gridimport/vdb/grid_file.h"

#include <algorithm>

namespace standin::vdb {

GridFile::GridFile(std::istream& stream) : stream(stream) {
    // Set before the first read, so that a short read anywhere below throws and needs no test of
    // its own.
    stream.exceptions(std::ios::failbit | std::ios::badbit);
    const int64_t fileSize = stream.seekg(0, std::ios::end).tellg();
    readHeader(stream.seekg(0));
    // OpenVDB's readers look up the version and compression in the stream, so both are attached
    // after the header has given them and before any metadata or grid is read.
    openvdb::io::setStreamMetadataPtr(stream, streamState, /*transfer=*/false);
    openvdb::io::setVersion(stream, libraryVersion(), fileVersion());
    openvdb::io::setDataCompression(stream, compression());
    metadata.readMeta(stream);
    for (int32_t left = readGridCount(stream); left > 0; --left) listNextGrid(fileSize);
}

void GridFile::listNextGrid(int64_t fileSize) {
    Entry& entry = entries.emplace_back();
    entry.grid = entry.descriptor.read(stream);
    // A file that was written to a stream does not say where its grids end.
    if (!inputHasGridOffsets()) return read(entry);

    const int64_t end = entry.descriptor.getEndPos();
    // Seeking past the end of a file need not fail, so the offset is checked: an end at 900 in a
    // file of 800 bytes is refused here.
    if (end <= stream.tellg() || end > fileSize) throw std::runtime_error("The file is incomplete.");
    entry.descriptor.seekToEnd(stream);
}

void GridFile::read(Entry& entry) {
    // Marked before the parent is read, so instances that name each other as parents cannot
    // recurse for ever.
    if (std::exchange(entry.isRead, true)) return;
    if (inputHasGridOffsets()) entry.descriptor.seekToGrid(stream);
    readGrid(entry.grid, entry.descriptor, stream);
    if (!entry.descriptor.isInstance()) return;

    const auto parent = std::ranges::find(entries, entry.descriptor.instanceParentName(),
                                          [](const Entry& other) { return other.descriptor.uniqueName(); });
    // While a streamed file is being listed, `entries` holds just the grids so far, so a parent
    // has to come before its instances.
    if (parent == entries.end()) throw std::runtime_error("The voxels of an instance are missing.");
    read(*parent);
    entry.grid->setTree(parent->grid->baseTreePtr());
}

openvdb::GridBase::Ptr GridFile::findGrid(std::string_view name) {
    for (Entry& entry : entries) {
        if (entry.descriptor.gridName() != name) continue;
        read(entry);
        return entry.grid;
    }
    return nullptr;
}

std::vector<openvdb::GridBase::ConstPtr> GridFile::describeGrids() {
    std::vector<openvdb::GridBase::ConstPtr> grids;
    for (const Entry& entry : entries) grids.push_back(describe(entry));
    return grids;
}

openvdb::GridBase::ConstPtr GridFile::describe(const Entry& entry) {
    // A streamed file has had all of its grids read while it was listed.
    const bool isRead = entry.isRead || !inputHasGridOffsets();
    const openvdb::GridBase::Ptr grid =
        isRead ? entry.grid : openvdb::GridBase::createGrid(entry.descriptor.gridType());
    if (!isRead) {
        // The calls follow the order of the grid's data in the file and stop before the tree.
        entry.descriptor.seekToGrid(stream);
        readGridCompression(stream);
        grid->readMeta(stream);
        grid->readTransform(stream);
    }
    grid->setName(entry.descriptor.gridName());
    return grid;
}

std::optional<double> GridFile::findNumber(const char* key) const {
    // NaN stands for a missing key, so a stored NaN or infinity also counts as missing.
    double number = NAN;
    if (const auto stored = metadata.getMetadata<openvdb::DoubleMetadata>(key)) number = stored->value();
    if (const auto stored = metadata.getMetadata<openvdb::FloatMetadata>(key)) number = stored->value();
    return std::isfinite(number) ? std::optional(number) : std::nullopt;
}

} // namespace standin::vdb

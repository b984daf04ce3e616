/*
 * Builds a whole cache file in memory and then writes it in one go. The `add` methods sample
 * fields into cell arrays, while `encode` only reads the frame and lays out tag, header records,
 * chunks and footer in that order. The grids are packed first, because their size precedes their
 * bytes or goes into a chunk. `version` decides that, the grid codec and the width of sizes.
 */
#include "standin/simulator/tuvo_writer.h"

#include "cache/io/tuvo_format.h"
#include "grid/grid_channels.h"
#include "standin/simulator/particle_encoder.h"
#include "standin/simulator/whole_file.h"

namespace standin {
namespace {

using Tuvo::Chunk;
using Tuvo::Record;

constexpr int32_t firstVersionWithRuns = 5;
constexpr int32_t endOfRecords = 0;
constexpr std::string_view chunkListMarker = "DATA";
constexpr float headerScalar = 0.001f;

// Cell (x, y, z) lands at index x + nx * (y + ny * z), so at 32 cells a side cell (1, 2, 0) has
// index 65. The element type is whatever `valueAt` returns.
template <typename Function>
auto valuesOfCells(const Vec3i& resolution, Function valueAt) {
    std::vector<decltype(valueAt(Vector()))> values;
    values.reserve(static_cast<size_t>(resolution.cellCount()));
    for (Vec3i cell(0); cell.z < resolution.z; ++cell.z) {
        for (cell.y = 0; cell.y < resolution.y; ++cell.y) {
            for (cell.x = 0; cell.x < resolution.x; ++cell.x) values.push_back(valueAt(cell.toVector()));
        }
    }
    return values;
}

// Cuts the elements into 32-bit words: ten 64-bit IDs become 20 words with a `count` of 10. The
// last call decides `count`, so a system's channels need equally many elements. `method` and
// `coding` stay as they were.
template <typename Element>
TuvoParticleSystem& setChannel(TuvoParticleSystem& system, int channel, const std::vector<Element>& values) {
    std::vector<float>& words = system.channels[channel].words;
    words.resize(values.size() * sizeof(Element) / sizeof(float));
    if (!words.empty()) std::memcpy(words.data(), values.data(), words.size() * sizeof(float));
    system.count = static_cast<int32_t>(values.size());
    return system;
}

/// Each grid as its id, its size in words and its stream.
ByteWriter packGrids(const TuvoFrame& frame) {
    ByteWriter packed;
    const auto addEntry = [&](int32_t id, ByteWriter stream) {
        packed.put(id, stream.padToWords().wordCount()).putAll(stream.bytes);
    };
    // Version 4 gets boxes, 5 and 6 get runs, and `INT32_MAX` gets boxes although it is the
    // highest number.
    const bool asBoxes = frame.version < firstVersionWithRuns || frame.version == INT32_MAX;
    const auto [nx, ny, nz] = frame.resolution;
    for (const auto& [id, grid] : frame.grids) {
        addEntry(id, {asBoxes ? encodeBox(grid.cells, {nx, ny, nz}, grid.coding)
                              : encodeRun(grid.cells, grid.coding)});
    }
    if (!frame.packedColor.empty()) {
        // An entry's size counts whole words, so the exact byte count goes in front to tell the
        // zipped data from its padding: 8 + 21 bytes are padded to 32, or 8 words.
        const Bytes zipped = deflateBytes(ByteWriter().putAll(frame.packedColor).bytes);
        addEntry(GridChannels::ChRGB32, ByteWriter().put(static_cast<int64_t>(zipped.size())).putAll(zipped));
    }
    return packed;
}

uint32_t channelMaskOf(const TuvoFrame& frame) {
    uint32_t mask = frame.maskFlag ? GridChannels::bit(31) : 0;
    for (const auto& [id, grid] : frame.grids) mask |= GridChannels::bit(id);
    return frame.packedColor.empty() ? mask : mask | GridChannels::bit(GridChannels::ChRGB32);
}

void writeRecords(ByteWriter& out, const TuvoFrame& frame, const ByteWriter& packedGrids) {
    out.put(Record::channelMask, channelMaskOf(frame));
    out.put(Record::transform, frame.transform);
    const bool sizeIsInChunk = frame.version >= Tuvo::firstVersionWithGridSizeChunk;
    out.put(Record::grids, frame.resolution, sizeIsInChunk ? 0 : packedGrids.wordCount())
        .putAll(packedGrids.bytes);
    out.put(Record::frameNumber, frame.frameNumber);
    out.put(Record::timeStep, frame.frameTimeStep);
    out.put(Record::sequence, frame.sequenceNumber.value_or(frame.frameNumber), headerScalar);
    out.put(Record::times, frame.frameTime, frame.frameTime);
    if (frame.particleLayout != ParticleLayout::chunk) {
        out.put(frame.particleLayout == ParticleLayout::rawRecord ? Record::rawParticles
                                                                  : Record::compressedParticles);
        out.putAll(encodeParticleRecord(frame.systems, frame.particleLayout));
    }
    // Extra records get no id or size here, so they must be complete in themselves; the end marker
    // follows them directly.
    out.putAll(frame.extraRecords).put(endOfRecords);
}

void writeSize(ByteWriter& out, int32_t version, size_t size) {
    if (version >= Tuvo::firstVersionWithWideSizes)
        out.put(static_cast<int64_t>(size));
    else
        out.put(static_cast<int32_t>(size));
}

// The count precedes the entries but is known only after the loop, so they are gathered apart.
// Without any stored range the result is just a count of zero.
Bytes encodeRanges(const TuvoFrame& frame) {
    ByteWriter entries;
    int32_t count = 0;
    for (const auto& [id, grid] : frame.grids) {
        if (!grid.storedRange) continue;
        entries.put(id, *grid.storedRange);
        ++count;
    }
    return ByteWriter().put(count).putAll(entries.bytes).bytes;
}

void writeChunks(ByteWriter& out, const TuvoFrame& frame, int64_t packedGridWords) {
    const auto write = [&](Chunk chunk, const Bytes& payload) {
        writeSize(out.put(chunk), frame.version, payload.size());
        out.putAll(payload);
    };
    for (const auto& [id, payload] : frame.extraChunks) write(static_cast<Chunk>(id), payload);
    if (!frame.infoText.empty()) write(Chunk::infoText, ByteWriter().putCounted(frame.infoText).bytes);
    write(Chunk::channelRanges, encodeRanges(frame));
    if (frame.version >= Tuvo::firstVersionWithGridSizeChunk) {
        write(Chunk::gridDataSize, ByteWriter().put(packedGridWords).bytes);
    }
    // Readers start the systems afresh at the list, so the particles follow it. In early versions nothing
    // after the list is read, so there they replace it.
    const bool hasParticleChunk = frame.particleLayout == ParticleLayout::chunk && !frame.systems.empty();
    const bool listEndsChunks = frame.version < Tuvo::firstVersionWithOpenChunkList;
    // With `listsSystems` on, only an early version that also has a particle chunk goes without
    // the list; early files with particles in a header record keep it.
    if (frame.listsSystems && !(hasParticleChunk && listEndsChunks)) {
        write(Chunk::systemList, encodeSystemList(frame.systems));
    }
    if (hasParticleChunk) write(Chunk::particles, encodeParticleChunk(frame.systems));
    out.put(Chunk::end);
}

} // namespace

TuvoParticleSystem& TuvoParticleSystem::setScalars(int channel, const std::vector<float>& values) {
    return setChannel(*this, channel, values);
}

TuvoParticleSystem& TuvoParticleSystem::setVectors(int channel, const std::vector<Vector>& values) {
    return setChannel(*this, channel, values);
}

TuvoParticleSystem& TuvoParticleSystem::setIds(const std::vector<int64_t>& ids) {
    return setChannel(*this, ParticleChannels::id, ids);
}

// Samples right away at the current `resolution`, so that has to be set first. Adding a channel
// again replaces its grid and drops the stored range. The reference survives further additions,
// since a map does not move its elements.
TuvoGrid& TuvoFrame::addGrid(int channel, const Field<float>& field, const ChannelCoding& coding) {
    return grids[channel] = {valuesOfCells(resolution, field), coding, std::nullopt};
}

// Calls `field` three times for each cell, once per axis, so it has to return the same vector each
// time.
void TuvoFrame::addVectorGrid(int firstChannel, const Field<Vector>& field, const ChannelCoding& coding) {
    for (int axis = 0; axis < 3; ++axis) {
        addGrid(
            firstChannel + axis, [&](const Vector& cell) { return field(cell)[axis]; }, coding);
    }
}

void TuvoFrame::addPackedColor(const Field<Color>& field) {
    // The added half rounds, because the cast cuts off the fraction: 0.5 gives 127.5 + 0.5 = 128.
    // The clamp keeps each level within 8 bits. Colour (1, 0.5, 0) becomes 0xFF8000.
    const auto level = [](float value) {
        return static_cast<uint32_t>(clampOrLow(value, 0.0f, 1.0f) * 255.0f + 0.5f);
    };
    packedColor = valuesOfCells(resolution, [&](const Vector& cell) {
        const Color color = field(cell);
        return level(color.r) << 16 | level(color.g) << 8 | level(color.b);
    });
}

TuvoParticleSystem& TuvoFrame::addSystem(std::string name) {
    systems.emplace_back().name = std::move(name);
    return systems.back();
}

std::string TuvoFrame::encode() const {
    const ByteWriter packedGrids = packGrids(*this);
    ByteWriter out;
    writeRecords(out.putAll(Tuvo::headerTag), *this, packedGrids);
    const size_t dataOffset = out.bytes.size();
    writeChunks(out.putAll(chunkListMarker), *this, packedGrids.wordCount());
    // The offset leads to the chunk marker. Its width depends on the version, 8 bytes at 6 but 4
    // at 3, so a reader coming from the end needs the version behind it first.
    writeSize(out, version, dataOffset);
    out.put(version).putAll(Tuvo::footerMagic);
    return {out.bytes.begin(), out.bytes.end()};
}

void TuvoFrame::write(const std::string& path) const {
    writeWholeFile(path, encode());
}

} // namespace standin

/*
 * Finds a channel's entry in the frame's packed block, decodes it into a new grid and enters that
 * in `auxChannels` only once decoding has succeeded. The channel and the file's version decide
 * which decoder is used. Codecs are made on demand and stay in the frame for later channels, so
 * they are shared state and rely on the lock that the caller holds. A failure is logged and leaves
 * the channel absent, so the next call starts again from the packed data.
 */
#include "cache/frame/packed_grids.h"

#include "cache/codec/inflate_zip.h"
#include "cache/codec/sg_compressor.h"
#include "cache/frame/frame_data.h"
#include "foundation/zorutils/log.h"
#include "grid/finite_values.h"

using ZORUtils::ByteSpan;
using ZORUtils::CodecResult;

namespace {

constexpr size_t entryHeaderWords = 2;
/// Grids of earlier files are coded as boxes, and so are those that claim the highest version.
constexpr int32_t firstVersionWithRuns = 5;

/// The data of the first entry with that id; empty when the block ends or turns to nonsense before it.
ByteSpan findEntry(const ZorvaneFrameData& frame, int storedId) {
    if (!frame.packedGridData) return {};
    std::span<const int32_t> rest(frame.packedGridData, static_cast<size_t>(frame.packedGridDataSzInts));
    // Entries lie back to back: {7, 2, a, b, 9, 1, c} holds two words for id 7 and one for id 9.
    // The one-word placeholder block is too short for an entry header, so nothing is found in it.
    while (rest.size() >= entryHeaderWords) {
        const int32_t id = rest[0];
        const int32_t words = rest[1];
        rest = rest.subspan(entryHeaderWords);
        // Without a usable size the start of the next entry is unknown, so the search has to end
        // here.
        if (words <= 0 || words > std::ssize(rest)) break;
        if (id == storedId) return std::as_bytes(rest.first(static_cast<size_t>(words)));
        rest = rest.subspan(static_cast<size_t>(words));
    }
    return {};
}

CodecResult inflatePackedColor(ByteSpan entry, std::span<float> cells) {
    ZORUtils::ByteReader input(entry);
    int64_t length = 0;
    // A 64-bit byte count precedes the zipped data. It may be smaller than what is left of the
    // entry, which is always a whole number of words.
    const bool inflated =
        input.read(length) && length >= 0 && length <= std::ssize(input.rest()) &&
        inflateZip(input.rest().data(), length, cells.data(), static_cast<int64_t>(cells.size_bytes()));
    return inflated ? CodecResult::ok : CodecResult::invalidData;
}

template <typename Codec>
CodecResult decodeWith(std::unique_ptr<Codec>& codec, ByteSpan entry, std::span<float> cells) {
    if (!codec) codec.reset(new Codec);
    if (!codec) return CodecResult::outOfMemory;
    return codec->decompress(entry.data(), std::ssize(entry), cells.data(), std::ssize(cells));
}

CodecResult decodeEntry(ZorvaneFrameData& frame, int storedId, ByteSpan entry, std::span<float> cells) {
    if (storedId == GridChannels::ChRGB32) return inflatePackedColor(entry, cells);
    // Version 4 goes to `compressor3` and version 5 to `compressor1`.
    const bool codedAsBox =
        frame.fileVersion < firstVersionWithRuns || frame.fileVersion == ZorvaneFrameData::highestVersion;
    return codedAsBox ? decodeWith(frame.compressor3, entry, cells)
                      : decodeWith(frame.compressor1, entry, cells);
}

void logFailure(CodecResult result) {
    switch (result) {
    case CodecResult::ok: break;
    case CodecResult::jobsNotRun:
        logMessage("[INFO] Parts of the decompression jobs were not executed!\n");
        break;
    case CodecResult::invalidData: logMessage("[ERROR] Invalid cache file!\n"); break;
    case CodecResult::outOfMemory:
        logMessage("[ERROR] Out of memory during cache file decompression\n");
        break;
    }
}

} // namespace

void decodeStoredGrid(ZorvaneFrameData& frame, int storedId) {
    if (frame.auxChannels[storedId].present) return;
    const ByteSpan entry = findEntry(frame, storedId);
    if (entry.empty()) return;
    GridChannelProxy<float> grid;
    if (!grid.allocate(frame.resolution)) return logFailure(CodecResult::outOfMemory);

    const CodecResult result = decodeEntry(frame, storedId, entry, grid.data->cells.span());
    if (result != CodecResult::ok) return logFailure(result);
    // The packed colour's cells hold words, not numbers.
    if (storedId != GridChannels::ChRGB32)
        mendInfinities(grid, frame.path.ptr(),
                       ZorString::format("\"%s\"", GridChannels::importName(storedId)).ptr());
    frame.auxChannels[storedId] = grid;
}

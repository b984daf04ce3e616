#pragma once

#include <cstdint>
#include <string_view>

/// The layout of the simulator's own cache files. All numbers are little-endian, and a text is a 32-bit
/// byte count and that many bytes.
///
///     "TUVO"
///     header records: a 32-bit `Record` and its payload each, up to the first unknown tag
///     a marker of 4 bytes, at the data offset
///     chunks: a 32-bit `Chunk`, the size of the payload and the payload each, up to `Chunk::end`
///     the data offset, the 32-bit version, "TUVO2ZOR"
namespace Tuvo {

inline constexpr std::string_view headerTag = "TUVO";
inline constexpr std::string_view footerMagic = "TUVO2ZOR";
inline constexpr int64_t markerBytes = 4;

/// The versions whose layouts this reader knows. It reads a later one as the latest, and the highest int32
/// as the files that claim it are laid out.
inline constexpr int32_t firstVersion = 1;
inline constexpr int32_t latestVersion = 6;

/// Before this version the chunks end with `Chunk::systemList`.
inline constexpr int32_t firstVersionWithOpenChunkList = 3;
/// From this version on the data offset and the chunk sizes have 64 bits, and not 32.
inline constexpr int32_t firstVersionWithWideSizes = 4;
/// From this version on `Chunk::gridDataSize` overrules the size in `Record::grids`.
inline constexpr int32_t firstVersionWithGridSizeChunk = 6;

enum class Record : int32_t {
    channelMask = 1,
    transform = 2,
    grids = 3,
    frameNumber = 4,
    timeStep = 5,
    extraTransform = 6,
    rawParticles = 7,
    shortTime = 8,
    sequence = 9,
    times = 10,
    extraTransforms = 11,
    headerBlock = 12,
    compressedParticles = 13,
};

enum class Chunk : int32_t {
    systemList = 1000,
    infoText = 1001,
    particles = 1002,
    channelRanges = 1003,
    fileOffsets = 1004,
    extraData = 1005,
    gridDataSize = 1006,
    end = 9999999, ///< Has no size.
};

/// In the particle records each system has this many word offsets into the group data, one for each
/// channel id, followed by its sub-records.
inline constexpr int offsetsPerSystem = 32;
inline constexpr int32_t noOffset = -1;

enum class SubRecord : int32_t { end = 0, tag = 1, ids = 2, extra = 3 };

} // namespace Tuvo

/*
 * Reads the header records into the frame, tag after tag, until a tag outside the known range.
 * Records have no common size field, so each reader must use up exactly its own payload. This has
 * to run after readChunks, because the grids may take their size from a chunk and the particle
 * records look at groupsKnown. A later record overwrites an earlier one in the same field, as
 * shortTime and times do with frameTime.
 */
#include "cache/io/tuvo_reading.h"

#include "grid/cell_strides.h"

using Tuvo::Record;

namespace {

constexpr int64_t wordBytes = sizeof(int32_t);

void readChannelMask(TuvoInput& input, ZorvaneFrameData& frame) {
    input.readInto(frame.channelMask, "1\n");
    frame.flags.set(FrameFlag::maskFlag, (frame.channelMask & ZorvaneFrameData::maskFlagBit) != 0);
}

/// A constant grid takes a few bytes at any size, so the length of the file sets no limit.
Vec3i readResolution(TuvoInput& input) {
    const auto size = input.read<Vec3i>("3\n");
    // Throwing here keeps a refused size out of frame.resolution.
    if (!isCountable(size)) throwBrokenFile("3\n");
    return size;
}

void readGrids(TuvoReading& reading) {
    TuvoInput& input = reading.input;
    ZorvaneFrameData& frame = reading.frame;
    frame.resolution = readResolution(input);
    // Read in every version, even where the chunk's size is used instead, because the grid data
    // start after it.
    const auto ownWords = input.read<int32_t>("Failed reading packedGridDataSzInts!\n");
    const int64_t words =
        frame.fileVersion >= Tuvo::firstVersionWithGridSizeChunk ? frame.packedGridDataSzInts : ownWords;
    if (words < 0) throwBrokenFile("ImportTuv bad packedGridDataSzInts!\n");

    // This also bounds words * wordBytes below, which can no longer overflow.
    input.requireRoomFor(words, wordBytes, "x41\n");
    if (reading.headerOnly) return input.skip(words * wordBytes, "x41\n");
    if (!frame.allocPackedGridData(words)) throwBrokenFile();
    input.readOrThrow(frame.packedGridData, words * wordBytes, "x41\n");
}

void readExtraTransforms(TuvoInput& input, ZorvaneFrameData& frame) {
    for (Transform& transform : frame.extraTransforms) input.readInto(transform, "11\n");
    input.readInto(frame.headerBlock.transformsTail, "x111\n");
}

void readHeaderBlock(TuvoInput& input, FrameHeaderBlock& block) {
    const int64_t stored = input.readCount("12\n");
    // A longer block is cut and a shorter one fills only the front: if the struct had 80 bytes,
    // 100 stored ones would give 80 read and 20 skipped, and 60 would leave the last 20 as they
    // were.
    const int64_t known = std::min<int64_t>(stored, sizeof block);
    input.readOrThrow(&block, known, "12\n");
    input.skip(stored - known, "x121\n");
}

void readRecord(TuvoReading& reading, Record record) {
    TuvoInput& input = reading.input;
    ZorvaneFrameData& frame = reading.frame;
    switch (record) {
    case Record::channelMask: return readChannelMask(input, frame);
    case Record::transform: return input.readInto(frame.transform, "2\n");
    case Record::grids: return readGrids(reading);
    case Record::frameNumber: return input.readInto(frame.frameNumber, "4\n");
    case Record::timeStep: return input.readInto(frame.frameTimeStep, "7\n");
    case Record::extraTransform: return input.readInto(frame.extraTransforms.front(), "6\n");
    case Record::shortTime: frame.headerBlock.frameTime = input.read<float>("20\n"); return;
    case Record::sequence:
        input.readInto(frame.headerBlock.sequenceNumber, "21\n");
        return input.readInto(frame.headerScalar, "22\n");
    case Record::times:
        input.readInto(frame.headerBlock.frameTime, "24\n");
        return input.readInto(frame.headerBlock.secondTime, "25\n");
    case Record::extraTransforms: return readExtraTransforms(input, frame);
    case Record::headerBlock: return readHeaderBlock(input, frame.headerBlock);
    case Record::rawParticles:
    case Record::compressedParticles: return readParticleRecord(reading, record);
    }
}

} // namespace

void readHeaderRecords(TuvoReading& reading) {
    for (;;) {
        const auto record = reading.input.read<Record>("0\n");
        // This is the normal end of the list and not an error. It also means that readRecord gets
        // only tags from 1 to 13.
        if (record < Record::channelMask || record > Record::compressedParticles) return;
        readRecord(reading, record);
    }
}

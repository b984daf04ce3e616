/*
 * Reads the chunk list of a Tuvo file into a frame. readChunks takes one id and size at a time and
 * hands the payload to readChunk, which fills the matching part of the frame. The readers share
 * the one position of the TuvoInput, so each must use up its payload exactly, or the next id is
 * read from the wrong place. Both chunks that describe systems start the system list anew, and
 * particle channels are kept as compressed bytes.
 */
#include "cache/io/tuvo_reading.h"

#include <cmath>

using Tuvo::Chunk;

namespace {

constexpr int64_t fewestListedSystemBytes = 16;
constexpr int64_t fewestStoredSystemBytes = 24;
/// The system list ends with a word after the bounds that nothing reads.
constexpr int64_t unreadTailBytes = sizeof(int32_t);

// The count is checked against the rest of the file before anything is allocated for it. With 160
// bytes left and 16 for each system, a count of 10 passes and 11 fails.
void readFreshSystemCount(TuvoReading& reading, int64_t fewestBytesEach) {
    const int32_t count = reading.input.readCount();
    reading.input.requireRoomFor(count, fewestBytesEach);
    reading.frame.particleSystems.clear();
    requireMemory(reading.frame.setNumParticleSystems(count));
}

void readSystemList(TuvoReading& reading) {
    TuvoInput& input = reading.input;
    readFreshSystemCount(reading, fewestListedSystemBytes);
    for (ZorvaneFramePartSys& system : reading.frame.particleSystems) {
        input.readText(system.name);
        system.numParticles = input.readCount();
        input.readInto(system.channelMask);
        input.readInto(system.tag);
    }
    input.readInto(reading.frame.particleBounds);
    input.skip(unreadTailBytes);
    // Tells readParticleRecord not to grow the bounds again, and lets it skip the group data in a
    // header-only read.
    reading.groupsKnown = true;
}

void readCompressedChannel(TuvoInput& input, ZorvaneFramePartSys& system) {
    constexpr const char* failure = "Failed to load compressed particle data!\n";
    const auto channel = input.read<int32_t>();
    const auto method = input.read<ParticleChannels::Method>();
    const int32_t bytes = input.readCount(failure);
    // The bytes of an unknown channel must still be passed over, since the next channel follows
    // them.
    if (!ParticleChannels::exists(channel)) return input.skip(bytes, failure);

    system.channels[channel].method = method;
    input.readArray(system.channels[channel].compressed, bytes, failure);
    if (system.hasChannel(channel)) system.channelMask |= 1 << channel;
}

void readParticles(TuvoReading& reading) {
    TuvoInput& input = reading.input;
    readFreshSystemCount(reading, fewestStoredSystemBytes);
    for (ZorvaneFramePartSys& system : reading.frame.particleSystems) {
        input.readText(system.name);
        input.readInto(system.tag);
        system.numParticles = input.readCount();
        input.readInto(system.extra);
        // This count needs no check of its own: nothing is allocated for it, and a count that is
        // too high ends in a failed read at the end of the file.
        for (int32_t channels = input.readCount(); channels > 0; --channels)
            readCompressedChannel(input, system);
    }
}

/// The file gives the ranges by stored id, and any number of channels may show that id. Those that show
/// nothing take no range from an entry for id 0. A range with an end that is not finite is measured instead.
void readChannelRanges(TuvoInput& input, ZorvaneFrameData& frame) {
    for (int32_t entries = input.readCount(); entries > 0; --entries) {
        const auto storedId = input.read<int32_t>();
        const auto [min, max] = input.read<std::array<float, 2>>();
        // The whole entry has been read by now, so leaving it out does not shift the next one.
        if (storedId == GridChannels::ChNone || !std::isfinite(min) || !std::isfinite(max)) continue;
        for (int channel = 0; channel < GridChannels::storedCount; ++channel) {
            if (frame.storedChannelOf(channel) != storedId) continue;
            frame.channels[channel].min = min;
            frame.channels[channel].max = max;
        }
    }
}

void readFileOffsets(TuvoInput& input, ZorvaneFrameData& frame) {
    for (int32_t entries = input.readCount(); entries > 0; --entries) {
        const auto channel = input.read<int32_t>();
        const auto offset = input.read<int64_t>();
        if (channel >= 0 && channel < GridChannels::slotCount) frame.fileOffsets[channel] = offset;
    }
}

/// Only a chunk that is skipped goes by its size.
void readChunk(TuvoReading& reading, Chunk chunk, int64_t size) {
    TuvoInput& input = reading.input;
    ZorvaneFrameData& frame = reading.frame;
    switch (chunk) {
    case Chunk::systemList: return readSystemList(reading);
    case Chunk::infoText: return input.readText(frame.infoText);
    case Chunk::particles: return reading.headerOnly ? input.skip(size) : readParticles(reading);
    case Chunk::channelRanges: return readChannelRanges(input, frame);
    case Chunk::fileOffsets: return readFileOffsets(input, frame);
    case Chunk::extraData: return input.readInto(frame.extraChunkData);
    case Chunk::gridDataSize: return input.readInto(frame.packedGridDataSzInts);
    // Ids that the enum does not list land here too, so a file with further kinds of chunk stays
    // readable.
    default: return input.skip(size, "Failed reading chunk id!\n");
    }
}

} // namespace

void readChunks(TuvoReading& reading) {
    constexpr const char* noSize = "Failed reading chunk size!\n";
    TuvoInput& input = reading.input;
    const int32_t version = reading.frame.fileVersion;
    for (;;) {
        const auto chunk = input.read<Chunk>("Failed reading chunk id!\n");
        if (chunk == Chunk::end) return;
        // A 32-bit size is widened with its sign, so a negative one stays negative and fails in
        // skip.
        const int64_t size = version >= Tuvo::firstVersionWithWideSizes ? input.read<int64_t>(noSize)
                                                                        : input.read<int32_t>(noSize);
        readChunk(reading, chunk, size);
        // A version 2 file stops here, because no end id follows its system list.
        if (chunk == Chunk::systemList && version < Tuvo::firstVersionWithOpenChunkList) return;
    }
}

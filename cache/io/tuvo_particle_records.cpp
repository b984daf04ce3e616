/*
 * Turns a raw or compressed particle record into systems with names, counts and channels. The
 * payload starts with one block of words shared by all systems, and each system then gives offsets
 * into it, so readParticleRecord must load the block first. For each system it fills the channels,
 * then measures the bounds if they are not known yet, and last reads the sub-records, which may
 * add the IDs.
 */
#include "cache/codec/entropy_coder.h"
#include "cache/frame/particle_bounds.h"
#include "cache/frame/planar_words.h"
#include "cache/io/tuvo_reading.h"
#include "foundation/zorutils/log.h"

using Tuvo::Record;
using Tuvo::SubRecord;
using ZORUtils::CodecResult;

namespace {

/// The words of every system's channels, which each system finds by its offsets.
using GroupData = LargeArray<int32_t>;
using ChannelOffsets = std::array<int32_t, Tuvo::offsetsPerSystem>;

/// The length of its name, its count, its offsets and the end of its sub-records.
constexpr int64_t fewestSystemBytes = 3 * sizeof(int32_t) + sizeof(ChannelOffsets);

// Keeps two failures apart: a lack of memory becomes std::bad_alloc, and any other bad result a
// broken file.
void requireDecoded(CodecResult result) {
    requireMemory(result != CodecResult::outOfMemory);
    if (result != CodecResult::ok) throwBrokenFile();
}

float* allocateChannel(ZorvaneFramePartSys& system, int channel) {
    float* words = system.allocChannelData(channel);
    requireMemory(words != nullptr);
    return words;
}

void copyChannel(ZorvaneFramePartSys& system, int channel, ZORUtils::ByteSpan stored) {
    const auto bytes =
        static_cast<size_t>(int64_t{system.numParticles} * system.getChannelElementSize(channel));
    // Without this test memcpy would read past the group data. It also comes before the
    // allocation, so a channel that is too short is not created.
    if (bytes > stored.size()) throwBrokenFile();
    std::memcpy(allocateChannel(system, channel), stored.data(), bytes);
}

void decodeChannel(ZorvaneFramePartSys& system, int channel, ZORUtils::ByteSpan stored) {
    PlanarWords planar(static_cast<size_t>(system.numParticles), ParticleChannels::storedComponents(channel));
    if (!planar.isAllocated()) throwBrokenFile();
    ZORUtils::SGCompressor<1>* codec = system.getCodec(channel);
    requireMemory(codec != nullptr);
    requireDecoded(planar.decode(*codec, stored));
    // The channel is allocated only after decoding has succeeded, so a bad stream leaves no
    // half-filled channel in the system.
    planar.interleaveInto(allocateChannel(system, channel));
}

/// A channel's data have no length of their own, and may reach to the end of the group data.
void fillChannels(ZorvaneFramePartSys& system, Record kind, const GroupData& groupData,
                  const ChannelOffsets& offsets) {
    // The channel is also the index into offsets, so ParticleChannels::count must not exceed
    // offsetsPerSystem. Offsets beyond the known channels are ignored.
    for (int channel = 0; channel < ParticleChannels::count; ++channel) {
        const int32_t offset = offsets[channel];
        if (offset == Tuvo::noOffset) continue;
        // Offsets count words, so 10 means 40 bytes into the block. An offset equal to the count
        // is allowed and gives an empty span, which does no harm to a system without particles.
        if (offset < 0 || offset > groupData.count()) throwBrokenFile();
        if (system.numParticles == 0 || ParticleChannels::storedComponents(channel) == 0) continue;

        const ZORUtils::ByteSpan stored =
            std::as_bytes(groupData.span().subspan(static_cast<size_t>(offset)));
        if (kind == Record::compressedParticles)
            decodeChannel(system, channel, stored);
        else
            copyChannel(system, channel, stored);
    }
}

void growParticleBounds(ZorvaneFrameData& frame, ZorvaneFramePartSys& system) {
    // The job is made for the first system that needs it and stays in the frame for the later
    // ones.
    if (!frame.bboxJob) frame.bboxJob.reset(new MTComputeParticlesBbox);
    requireMemory(frame.bboxJob != nullptr);
    const std::optional<MTComputeParticlesBbox::Bounds> bounds = frame.bboxJob->measure(system);
    requireMemory(bounds.has_value());
    frame.particleBounds.grow(bounds->box);
    // Rejected particles are only reported; the read goes on.
    if (bounds->rejected > 0) {
        logMessage("#bad particles found in group %s, count:%d\n", system.getName(), bounds->rejected);
    }
}

/// Each ID is stored as its difference from the one before, in two symbols: the low half, then the high.
void decodeIds(ZorvaneFramePartSys& system, ZORUtils::ByteSpan stream) {
    ZORUtils::EntropyCoder coder;
    requireDecoded(coder.InitDecoder(stream));
    if (!coder.hasSymbols()) throwBrokenFile();

    // The channel's words are reused as 64-bit IDs, so its allocation must hold 8 bytes for each
    // particle.
    auto* ids = reinterpret_cast<uint64_t*>(allocateChannel(system, ParticleChannels::id));
    uint64_t id = 0;
    bool ascending = true;
    for (int32_t i = 0; i < system.numParticles; ++i) {
        const auto low = static_cast<uint32_t>(coder.decodeSymbol());
        const int32_t high = coder.decodeSymbol();
        if (coder.overran()) throwBrokenFile();
        // The unsigned sum wraps, which makes negative differences work: low 0xFFFFFFFF with high
        // -1 adds 2^64 - 1, which lowers the ID by one. The cast of low to uint32_t keeps its sign
        // out of the high half.
        ids[i] = id += static_cast<uint64_t>(high) << 32 | low;
        // The first ID is a difference from 0 and says nothing about order. An equal ID has a high
        // half of 0 and still counts as ascending.
        if (i > 0 && high < 0) ascending = false;
    }
    if (!ascending && !system.buildIdOrder()) throwBrokenFile();
}

void readIds(TuvoReading& reading, ZorvaneFramePartSys& system) {
    const int32_t bytes = reading.input.readCount("16\n");
    if (reading.headerOnly) return reading.input.skip(bytes, "x162\n");
    ZorArray<std::byte> stream;
    reading.input.readArray(stream, bytes, "x161\n");
    // Without particles the stream is still read, to move past it, but not decoded.
    if (system.numParticles > 0) decodeIds(system, stream.span());
}

void readSubRecords(TuvoReading& reading, ZorvaneFramePartSys& system) {
    for (;;) {
        switch (reading.input.read<SubRecord>("14\n")) {
        case SubRecord::end: return;
        case SubRecord::tag: reading.input.readInto(system.tag, "15\n"); break;
        case SubRecord::ids: readIds(reading, system); break;
        case SubRecord::extra: reading.input.readInto(system.extra, "18\n"); break;
        // An unknown sub-record has no general size to skip by, so the read cannot go on after it.
        default: throwBrokenFile("[ERROR] Unknown data chunk!\n");
        }
    }
}

} // namespace

void readParticleRecord(TuvoReading& reading, Record kind) {
    TuvoInput& input = reading.input;
    // A header-only read still loads the group data if no system list came before, because the
    // bounds must then be measured from the particles.
    const bool wantsParticles = !reading.headerOnly || !reading.groupsKnown;
    const int32_t words = input.readCount("9\n");
    const char* noGroupData = kind == Record::compressedParticles ? "13\n" : "x91\n";
    GroupData groupData;
    if (wantsParticles)
        input.readArray(groupData, words, noGroupData);
    else
        input.skip(words * int64_t{sizeof(int32_t)}, noGroupData);

    const int32_t systems = input.readCount("11\n");
    // A system takes at least 3 * 4 + 32 * 4 = 140 bytes, so 8 systems need 1120 bytes left in the
    // file.
    input.requireRoomFor(systems, fewestSystemBytes, "12\n");
    requireMemory(reading.frame.setNumParticleSystems(systems));
    for (ZorvaneFramePartSys& system : reading.frame.particleSystems) {
        input.readText(system.name, "12\n");
        system.setNumParticles(input.readCount("12\n"));
        const auto offsets = input.read<ChannelOffsets>("13\n");
        if (wantsParticles) fillChannels(system, kind, groupData, offsets);
        if (!reading.groupsKnown) growParticleBounds(reading.frame, system);
        readSubRecords(reading, system);
    }
    reading.groupsKnown = true;
}

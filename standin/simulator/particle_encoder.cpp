/*
 * Writes particle systems in three forms: a summary list, a chunk in which each channel is stored
 * by its own method, and a record that gathers the channel data of all systems in one block ahead
 * of their descriptions. Channels hold interleaved 32-bit words, which may be regrouped by
 * component or by bit before they are coded. For the record, `writeSystem` fills two writers side
 * by side, because a description holds word offsets into the shared block.
 */
#include "standin/simulator/particle_encoder.h"

#include "cache/io/tuvo_format.h"

#include <bit>

namespace standin {
namespace {

using ParticleChannels::Method;

size_t componentsOf(int channel) {
    return static_cast<size_t>(ParticleChannels::storedComponents(channel));
}

Bytes plainBytes(std::span<const float> words) {
    return ByteWriter().putAll(words).bytes;
}

Bytes encodePlanar(const TuvoParticleChannel& channel, size_t components) {
    std::vector<float> planar;
    // Two points x0 y0 z0 x1 y1 z1 come out as x0 x1 y0 y1 z0 z1, so that the codec mostly takes
    // differences between like components.
    for (size_t component = 0; component < components; ++component) {
        for (size_t i = component; i < channel.words.size(); i += components)
            planar.push_back(channel.words[i]);
    }
    return encodeRun(planar, channel.coding);
}

// Each component gives 32 planes, lowest bit first, with one bit per particle. Every plane has a
// `BitWriter` of its own.
Bytes bitPlanes(std::span<const float> words, size_t components) {
    ByteWriter planes;
    for (size_t component = 0; component < components; ++component) {
        for (int bit = 0; bit < 32; ++bit) {
            BitWriter plane;
            for (size_t i = component; i < words.size(); i += components) {
                plane.put(std::bit_cast<uint32_t>(words[i]) >> bit, 1);
            }
            planes.putAll(plane.finish());
        }
    }
    return planes.bytes;
}

/// A method that no reader knows stores the plain words.
Bytes encodeByMethod(int id, const TuvoParticleChannel& channel) {
    switch (channel.method) {
    case Method::zip: return deflateBytes(plainBytes(channel.words));
    case Method::codec: return encodeRun(channel.words, channel.coding);
    case Method::planarCodec: return encodePlanar(channel, componentsOf(id));
    case Method::zippedBitPlanes: return deflateBytes(bitPlanes(channel.words, componentsOf(id)));
    default: return plainBytes(channel.words);
    }
}

// Each id is 64 bits spread over two float words, and is stored as its difference from the one
// before, the first from 0. The ids 100, 101, 99 differ by 100, 1, -2 and give the halves 100 0, 1
// 0, -2 -1, low half first. Unsigned arithmetic lets a falling id wrap.
Bytes encodeIdDifferences(std::span<const float> words, SymbolForm form) {
    std::vector<int32_t> halves;
    uint64_t previous = 0;
    for (size_t i = 0; i + 1 < words.size(); i += 2) {
        const auto id = std::bit_cast<uint64_t>(std::array{words[i], words[i + 1]});
        const uint64_t difference = id - std::exchange(previous, id);
        halves.push_back(static_cast<int32_t>(difference));
        halves.push_back(static_cast<int32_t>(difference >> 32));
    }
    return encodeSymbols(halves, form);
}

void growBounds(Box& bounds, const TuvoParticleSystem& system) {
    const auto positions = system.channels.find(ParticleChannels::position);
    if (positions == system.channels.end()) return;
    const std::vector<float>& words = positions->second.words;
    for (size_t i = 0; i + 2 < words.size(); i += 3) {
        // One position that is not finite must not spoil the box for the others.
        if (const Vector p(words[i], words[i + 1], words[i + 2]); isFinite(p)) bounds.grow(p);
    }
}

/// Appends the system's channels to `groupData`, and what describes them to `out`.
void writeSystem(ByteWriter& out, ByteWriter& groupData, const TuvoParticleSystem& system,
                 ParticleLayout layout) {
    // Channels that the system lacks keep `noOffset`, and so do ids that go into a sub-record.
    std::vector<int32_t> offsets(Tuvo::offsetsPerSystem, Tuvo::noOffset);
    ByteWriter subRecords;
    subRecords.put(Tuvo::SubRecord::tag, system.tag, Tuvo::SubRecord::extra, system.extra);
    for (const auto& [id, channel] : system.channels) {
        if (id == ParticleChannels::id && system.idForm) {
            subRecords.put(Tuvo::SubRecord::ids)
                .putCounted(encodeIdDifferences(channel.words, *system.idForm));
            continue;
        }
        // Taken before the data are appended, so it is where the channel starts in the block that
        // all systems share. It is exact because each earlier channel was padded to whole words.
        // `at` throws for an id outside the table.
        offsets.at(static_cast<size_t>(id)) = groupData.wordCount();
        const bool isRaw = layout == ParticleLayout::rawRecord;
        groupData.putAll(isRaw ? plainBytes(channel.words) : encodePlanar(channel, componentsOf(id)))
            .padToWords();
    }
    out.putCounted(system.name).put(system.count).putAll(offsets);
    out.putAll(subRecords.bytes).put(Tuvo::SubRecord::end);
}

} // namespace

Bytes encodeSystemList(std::span<const TuvoParticleSystem> systems) {
    ByteWriter out;
    out.put(static_cast<int32_t>(systems.size()));
    // Starts inside out, so that the first point sets both corners. Without a finite position it
    // is written like this.
    Box bounds{Vector(1e20f), Vector(-1e20f)};
    for (const TuvoParticleSystem& system : systems) {
        uint32_t mask = 0;
        // Channel 3 sets the bit worth 8. An id that does not exist is tested first and never
        // shifted by.
        for (const auto& [id, channel] : system.channels) mask |= ParticleChannels::exists(id) ? 1u << id : 0;
        out.putCounted(system.name).put(system.count, mask, system.tag);
        growBounds(bounds, system);
    }
    constexpr int32_t unused = 0;
    return out.put(bounds, unused).bytes;
}

Bytes encodeParticleChunk(std::span<const TuvoParticleSystem> systems) {
    ByteWriter out;
    out.put(static_cast<int32_t>(systems.size()));
    for (const TuvoParticleSystem& system : systems) {
        out.putCounted(system.name).put(system.tag, system.count, system.extra);
        out.put(static_cast<int32_t>(system.channels.size()));
        for (const auto& [id, channel] : system.channels) {
            // An empty channel has a byte count of 0 whatever its method, whereas zlib would make
            // a stream even of no bytes.
            out.put(id, channel.method)
                .putCounted(channel.words.empty() ? Bytes() : encodeByMethod(id, channel));
        }
    }
    return out.bytes;
}

Bytes encodeParticleRecord(std::span<const TuvoParticleSystem> systems, ParticleLayout layout) {
    ByteWriter groupData, descriptions, out;
    for (const TuvoParticleSystem& system : systems) writeSystem(descriptions, groupData, system, layout);
    // The block comes first, with its length in words, so that the descriptions can be reached by
    // skipping it.
    out.put(groupData.wordCount()).putAll(groupData.bytes);
    return out.put(static_cast<int32_t>(systems.size())).putAll(descriptions.bytes).bytes;
}

} // namespace standin

#pragma once

#include "cache/frame/particle_channels.h"
#include "foundation/zorutils/vocabulary.h"
#include "standin/simulator/channel_encoder.h"

#include <functional>
#include <map>
#include <optional>
#include <string>

// Writes the simulator's cache files. Everything has a default, and the defaults lose no precision:
//
//     standin::TuvoFrame frame({32, 32, 32});
//     frame.addGrid(GridChannels::ChSmoke, [](const Vector& p) { return p.z / 31; });
//     frame.addSystem("Foam").setVectors(ParticleChannels::position, positions).setIds(ids);
//     frame.write(path);

namespace standin {

struct TuvoGrid {
    std::vector<float> cells; ///< x fastest.
    ChannelCoding coding;
    std::optional<std::array<float, 2>> storedRange; ///< The minimum and maximum that the file declares.
};

struct TuvoParticleChannel {
    std::vector<float> words; ///< All those of one particle together; IDs take two.
    ParticleChannels::Method method = ParticleChannels::Method::zip; ///< For `ParticleLayout::chunk`.
    ChannelCoding coding; ///< Wherever the words go through the codec.
};

struct TuvoParticleSystem {
    /// Each of these also sets `count`.
    TuvoParticleSystem& setScalars(int channel, const std::vector<float>& values);
    TuvoParticleSystem& setVectors(int channel, const std::vector<Vector>& values);
    TuvoParticleSystem& setIds(const std::vector<int64_t>& ids);

    std::string name;
    int32_t count = 0;
    int32_t tag = 0;
    std::array<char, 8> extra{};
    std::map<int, TuvoParticleChannel> channels;
    /// In header records, IDs are entropy coded as differences in this form; without one they are stored
    /// like any other channel.
    std::optional<SymbolForm> idForm = SymbolForm::shortest;
};

/// Where and how a file keeps its particles.
enum class ParticleLayout {
    chunk,            ///< Each channel by its `method`, to be decompressed on first use.
    rawRecord,        ///< Plain words in a header record.
    compressedRecord, ///< Codec streams in a header record, decoded while loading.
};

struct TuvoFrame {
    /// The value of a cell, from its coordinates.
    template <typename Value>
    using Field = std::function<Value(const Vector&)>;

    explicit TuvoFrame(const Vec3i& size = Vec3i(1)) : resolution(size) {}

    TuvoGrid& addGrid(int channel, const Field<float>& field, const ChannelCoding& coding = {});
    /// Three grids, from `firstChannel` on.
    void addVectorGrid(int firstChannel, const Field<Vector>& field, const ChannelCoding& coding = {});
    /// Colours from 0 to 1, with 8 bits for each component.
    void addPackedColor(const Field<Color>& field);
    /// The reference lasts until the next system is added.
    TuvoParticleSystem& addSystem(std::string name);

    /// The bytes of the file.
    std::string encode() const;
    /// Throws `std::runtime_error` when the file cannot be written. The path is UTF-8.
    void write(const std::string& path) const;

    /// Below 4 sizes take 32 bits, below 5 and at `INT32_MAX` grids use the box codec, and from 6 on the
    /// size of the grid data moves to a chunk.
    int32_t version = 6;
    Vec3i resolution;
    /// From the simulator object's space to cell coordinates.
    Transform transform = Transform::identity();
    int32_t frameNumber = 0;
    double frameTime = 0.0;
    float frameTimeStep = 1.0f / 30.0f;
    /// Tells the earlier of two frames; `frameNumber` when not set.
    std::optional<int32_t> sequenceNumber;
    bool maskFlag = false;
    std::string infoText;

    std::map<int, TuvoGrid> grids;     ///< By channel id.
    std::vector<uint32_t> packedColor; ///< A word 0x00RRGGBB for each cell, or empty.

    std::vector<TuvoParticleSystem> systems;
    ParticleLayout particleLayout = ParticleLayout::chunk;
    /// Whether a chunk lists the systems and their bounds, for readers of the header only.
    bool listsSystems = true;

    /// Written as they are, after the other header records and before the other chunks.
    Bytes extraRecords;
    std::vector<std::pair<int32_t, Bytes>> extraChunks;
};

} // namespace standin

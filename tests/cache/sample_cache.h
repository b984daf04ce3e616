/*
 * Builds one small sample file in memory, writes it to a scratch path, loads it into a frame and
 * compares what arrived. sampleCache describes the file, load encodes it and passes the bytes
 * through loadBytes to loadFile, and cellsOf and holdsChannelsOf read the frame back for the
 * tests. The scratch path is shared, so a later load overwrites the file of an earlier one.
 */
#pragma once

#include "cache/frame/frame_data.h"
#include "standin/simulator/tuvo_writer.h"
#include "tests/support/folders.h"

#include <memory>

namespace test {

/// Zones that take turns at every block mode and symbol form.
inline standin::ChannelCoding mixedCoding(int zones) {
    using Mode = standin::BlockCoding::Mode;
    using standin::SymbolForm;
    // Both quantised blocks use a step of 0.25, the grain of the sample's values, so rounding to
    // the step loses nothing.
    return {
        .blocks =
            {{.mode = Mode::quantised, .bits = 0, .step = 0.25f, .order = 2, .form = SymbolForm::codeTree},
             {.mode = Mode::raw},
             {.mode = Mode::quantised, .bits = 0, .step = 0.25f, .form = SymbolForm::fixedWidth}},
        .zones = zones};
}

/// A small file with something of everything. Its values are multiples of 0.25, which no coding changes.
inline standin::TuvoFrame sampleCache(int32_t version, standin::ParticleLayout layout) {
    using ParticleChannels::Method;
    standin::TuvoFrame file({3, 2, 3});
    file.version = version;
    file.particleLayout = layout;
    file.transform = Transform::scaling({2, 3, 4}).then(Transform::translation({5, 6, 7}));
    file.frameNumber = 12;
    file.frameTime = 0.4;
    file.frameTimeStep = 0.04f;
    file.maskFlag = true;
    file.infoText = "sample";
    const auto smoke = [](const Vector& p) { return p.x * p.y + 0.25f * p.z * p.z; };
    // The stored range is wider than the values, whose maximum is 2 * 1 + 0.25 * 2 * 2 = 3. A
    // maximum of 9 in the frame therefore shows that the range came from the file and not from the
    // cells.
    file.addGrid(GridChannels::ChSmoke, smoke, mixedCoding(3)).storedRange = {-1.0f, 9.0f};
    file.addGrid(GridChannels::ChT, smoke, mixedCoding(0));
    file.addPackedColor([](const Vector& p) { return Color(1.0f, p.y, 0.0f); });

    standin::TuvoParticleSystem& foam = file.addSystem("Foam");
    foam.tag = 5;
    foam.extra = {'e', 'x', 't', 'r', 'a'};
    // The reader tests hold the bounds of these points as a constant, which has to change along
    // with them.
    foam.setVectors(ParticleChannels::position, {{1, 0.5f, 2}, {0, 1, 0.25f}, {2.5f, 0.75f, 1}});
    // One id needs more than 32 bits and one is negative, so narrowing them or losing the sign
    // would show up in holdsChannelsOf.
    foam.setScalars(ParticleChannels::age, {3, 1, 2}).setIds({5, int64_t{1} << 40, -6});
    // Position and id get a method of their own, while age keeps the default, so one load covers
    // several decoders.
    foam.channels[ParticleChannels::position].method = Method::planarCodec;
    foam.channels[ParticleChannels::position].coding = mixedCoding(2);
    foam.channels[ParticleChannels::id].method = Method::zippedBitPlanes;
    foam.idForm = standin::SymbolForm::codeTree;
    // A system without particles still counts as a system: the frame must report two.
    file.addSystem("Empty");
    return file;
}

struct LoadOptions {
    const char* mapping = nullptr;
    bool headerOnly = false;
};

inline ReadResult loadBytes(ZorvaneFrameData& frame, std::string_view bytes,
                            const LoadOptions& options = {}) {
    // The extension matters, since loadFile picks its reader by it.
    const std::string path = scratchPath("sample.tuv");
    writeFile(path, bytes);
    return frame.loadFile(path.c_str(), options.mapping, 0.0, /*failFast=*/true, options.headerOnly);
}

/// Throws when the file does not load.
inline std::unique_ptr<ZorvaneFrameData> load(const standin::TuvoFrame& file,
                                              const LoadOptions& options = {}) {
    auto frame = std::make_unique<ZorvaneFrameData>();
    // The file is encoded anew on each call, so a test may alter it between two loads.
    if (loadBytes(*frame, file.encode(), options) != ReadResult::ok)
        throw std::runtime_error("It does not load.");
    return frame;
}

/// Empty for an absent channel.
inline std::vector<float> cellsOf(ZorvaneFrameData& frame, int channel) {
    // With a null pointer both ends of the range are null, which makes an empty vector.
    const float* cells = frame.getChannelData(channel);
    return {cells, cells + (cells ? frame.resolution.cellCount() : 0)};
}

/// Whether the system holds the very bits that were written for each channel.
inline bool holdsChannelsOf(ZorvaneFramePartSys& system, const standin::TuvoParticleSystem& written) {
    // Comparing bits and not floats lets ids stored as words, and NaN, match. Channels that were
    // not written go unchecked, and the system must hold at least as many words as were written.
    return std::ranges::all_of(written.channels, [&](const auto& entry) {
        const std::vector<float>& expected = entry.second.words;
        const float* words = system.getChannelData(entry.first);
        return words && std::memcmp(words, expected.data(), expected.size() * sizeof(float)) == 0;
    });
}

} // namespace test

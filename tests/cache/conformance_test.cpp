// Files from an independent writer, against the values that their manifest lists.
#include "cache/frame/frame_data.h"
#include "foundation/os/environment.h"
#include "tests/support/folders.h"
#include "tests/support/thread_pool.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>

using nlohmann::json;

namespace {

// An unset variable and an empty one both lead to the tests' own data folder. `folder` is not
// initialised, so it is read only when the call succeeds.
std::string inFolder(const std::string& name) {
    char folder[4096];
    const bool isGiven = os::getEnvironment("ZORVANE_CONFORMANCE_DIR", folder) && *folder;
    return (isGiven ? folder : test::dataPath("caches")) + "/" + name;
}

template <typename Record>
std::vector<float> floatsOf(const Record& record) {
    // bit_cast compiles only for trivially copyable types of equal size, so a record whose size is
    // no multiple of a float's is refused at compile time.
    const auto floats = std::bit_cast<std::array<float, sizeof record / sizeof(float)>>(record);
    return {floats.begin(), floats.end()};
}

// The comparisons are exact and none of them ends the function, so one run shows each field that
// differs. A key missing from the manifest throws from at().
void checkHeader(const ZorvaneFrameData& frame, const json& file) {
    EXPECT_EQ(frame.fileVersion, file.at("version").get<int32_t>());
    EXPECT_EQ(frame.resolution, std::bit_cast<Vec3i>(file.at("resolution").get<std::array<int32_t, 3>>()));
    EXPECT_EQ(floatsOf(frame.transform), file.at("transform").get<std::vector<float>>());
    EXPECT_EQ(frame.frameNumber, file.at("frame_number").get<int32_t>());
    EXPECT_EQ(frame.headerBlock.frameTime, file.at("frame_time").get<double>());
    EXPECT_EQ(frame.frameTimeStep, file.at("frame_time_step").get<float>());
    EXPECT_EQ(frame.flags.has(FrameFlag::maskFlag), file.at("mask_flag").get<bool>());
    EXPECT_EQ(frame.infoText.view(), file.at("info_text").get<std::string>());
    EXPECT_EQ(floatsOf(frame.particleBounds), file.at("particle_bounds").get<std::vector<float>>());

    // Building the manifest's own shape compares names, counts, tags and the order of the systems
    // in one step.
    json systems = json::array();
    for (const ZorvaneFramePartSys& system : frame.particleSystems) {
        systems.push_back({{"name", system.getName()}, {"count", system.numParticles}, {"tag", system.tag}});
    }
    EXPECT_EQ(systems, file.at("systems"));
}

// A fatal assertion leaves only this function; checkFile still goes on to the next channel.
void checkValues(const std::string& actual, const json& channel) {
    const std::string expected = test::readFile(inFolder(channel.at("expected")));
    const size_t valueBytes = channel.at("type") == "int64" ? sizeof(int64_t) : sizeof(float);
    ASSERT_EQ(expected.size(), channel.at("count").get<size_t>() * valueBytes);
    // Needed before the loop below, which indexes `expected` by the size of `actual`.
    ASSERT_EQ(actual.size(), expected.size());
    // Equal bytes are the only way for int64 values to pass. They also accept equal NaNs, which no
    // tolerance would.
    if (actual == expected) return;

    ASSERT_EQ(channel.at("type"), "float32") << "Integers differ.";
    const double tolerance = channel.at("tolerance");
    for (size_t at = 0; at < actual.size(); at += sizeof(float)) {
        float value = 0.0f, wanted = 0.0f;
        // The strings hold raw bytes; reading them through a float pointer would break the
        // aliasing rules.
        std::memcpy(&value, &actual[at], sizeof value);
        std::memcpy(&wanted, &expected[at], sizeof wanted);
        ASSERT_NEAR(value, wanted, tolerance) << "value " << at / sizeof(float);
    }
}

void checkGrid(ZorvaneFrameData& frame, const json& channel) {
    const int id = channel.at("channel");
    EXPECT_TRUE(frame.hasChannel(id));
    const auto* cells = reinterpret_cast<const char*>(frame.getChannelData(id));
    ASSERT_NE(cells, nullptr);
    checkValues({cells, static_cast<size_t>(frame.resolution.cellCount()) * sizeof(float)}, channel);

    if (const json& stored = channel.at("stored_range"); !stored.is_null()) {
        float range[2];
        ASSERT_TRUE(frame.getChannelRange(id, range));
        // The frame reports the least value and the extent, the manifest both ends: a stored -8
        // and 8 are read as -8 and 16.
        EXPECT_EQ(range[0], stored[0].get<float>());
        EXPECT_EQ(range[1], stored[1].get<float>() - stored[0].get<float>());
    }
}

void checkParticles(ZorvaneFrameData& frame, const json& channel) {
    const int id = channel.at("channel");
    ZorvaneFramePartSys* system = frame.findParticleSystem(channel.at("system").get<std::string>().c_str());
    ASSERT_NE(system, nullptr);
    std::string bytes;
    for (int64_t particle = 0; particle < system->numParticles; ++particle) {
        char element[sizeof(Vector)];
        ASSERT_TRUE(system->getValue(particle, id, element));
        // The buffer has room for a Vector, but only the channel's own element size is kept, so
        // the bytes are packed as in the expected file.
        bytes.append(element, static_cast<size_t>(system->getChannelElementSize(id)));
    }
    checkValues(bytes, channel);

    if (id != ParticleChannels::id) return;
    const std::span<const int64_t> ids = system->getIds();
    for (const int64_t wanted : ids) {
        const int64_t found = system->findParticleByID(wanted);
        // Compares the ID at the index found, not the index itself: if two particles share an ID,
        // either index is right.
        ASSERT_TRUE(found >= 0 && ids[static_cast<size_t>(found)] == wanted) << "ID " << wanted;
    }
}

/// Returns the number of the file's channels.
size_t checkFile(const json& file, const json& channels) {
    const std::string name = file.at("file");
    SCOPED_TRACE(name);
    ZorvaneFrameData frame;
    EXPECT_EQ(frame.loadFile(inFolder(name).c_str(), nullptr, 0.0, true, false), ReadResult::ok);
    checkHeader(frame, file);
    size_t checked = 0;
    for (const json& channel : channels) {
        // The manifest lists the channels of all files together, so those of other files are
        // skipped without being counted.
        if (channel.at("file") != name) continue;
        SCOPED_TRACE(channel.dump());
        channel.at("system").is_null() ? checkGrid(frame, channel) : checkParticles(frame, channel);
        ++checked;
    }
    return checked;
}

} // namespace

TEST(CacheConformance, FilesReadAsTheirManifestSaysOnOneAndEightThreads) {
    // Set before the pool below is created, so that the pool can find it.
    os::setEnvironment("RUXO_NUM_THREADS", "8");
    const json manifest = json::parse(test::readFile(inFolder("manifest.json")));
    // An empty list would let the test pass without reading a file.
    ASSERT_FALSE(manifest.at("files").empty());
    for (const bool threaded : {false, true}) {
        SCOPED_TRACE(threaded ? "eight threads" : "one thread");
        // Lives for one round: the first has no pool at all, and the second ends its pool with the
        // loop body.
        std::optional<test::ThreadPool> pool;
        if (threaded) pool.emplace();
        size_t checked = 0;
        for (const json& file : manifest.at("files")) checked += checkFile(file, manifest.at("channels"));
        // A channel whose file is not listed would go unchecked without notice; the total reveals
        // it.
        EXPECT_EQ(checked, manifest.at("channels").size());
    }
}

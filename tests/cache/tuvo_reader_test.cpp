/*
 * Encodes frames, some of them damaged on purpose, loads them and checks the values, the log and
 * the result code. Most tests start from sampleCache or a bare TuvoFrame, change a few fields or
 * append raw records and chunks, and go through load, which throws on failure, or loadBytes, which
 * returns the result. The last test calls loadFile and readFrameInfo directly to check how the
 * reader is chosen and what a failed load leaves behind.
 */
#include "cache/io/load_file.h"
#include "tests/cache/sample_cache.h"
#include "tests/support/log_capture.h"
#include "tests/support/thread_pool.h"

#include <gtest/gtest.h>

using namespace GridChannels;
using standin::ByteWriter;
using standin::ParticleLayout;
using standin::TuvoFrame;
using test::load;
using test::loadBytes;
using test::sampleCache;

namespace {

constexpr ParticleLayout layouts[] = {ParticleLayout::chunk, ParticleLayout::rawRecord,
                                      ParticleLayout::compressedRecord};
// The smallest and largest coordinates of Foam's three positions in sampleCache; x, for instance,
// runs over 1, 0 and 2.5.
constexpr Box sampleBounds{{0, 0.5f, 0.25f}, {2.5f, 1, 2}};

// An ASSERT in here leaves just this function, so callers wrap the call in ASSERT_NO_FATAL_FAILURE
// to stop as well.
void expectHeaderOf(const TuvoFrame& file, const ZorvaneFrameData& frame) {
    EXPECT_EQ(frame.fileVersion, file.version);
    EXPECT_EQ(frame.resolution, file.resolution);
    EXPECT_EQ(frame.transform, file.transform);
    EXPECT_EQ(frame.frameNumber, file.frameNumber);
    EXPECT_EQ(frame.headerBlock.frameTime, file.frameTime);
    EXPECT_EQ(frame.frameTimeStep, file.frameTimeStep);
    EXPECT_EQ(frame.infoText.view(), file.infoText);
    EXPECT_TRUE(frame.flags.hasAll({FrameFlag::maskFlag, FrameFlag::timedByFile}));
    // This one is fatal because the lines after it index the first system.
    ASSERT_EQ(frame.getNumParticleSystems(), 2);
    EXPECT_STREQ(frame.particleSystems[0].getName(), "Foam");
    EXPECT_EQ(frame.particleSystems[0].numParticles, 3);
    EXPECT_EQ(frame.particleSystems[0].tag, 5);
    // One bit for each channel that sampleCache fills: position, age and id.
    EXPECT_EQ(frame.particleSystems[0].channelMask, 1 << 0 | 1 << 3 | 1 << 10);
}

/// A particle record for one unnamed system, whose positions start at `offset` in six words of group data.
standin::Bytes particleRecord(int32_t tag, int32_t count, int32_t offset, int32_t subRecord = 0) {
    // An offset of -1 marks a channel as absent. Two particles need 2 * 3 = 6 words, so offset 0
    // just fits and offset 1 runs one word past the data.
    std::vector<int32_t> offsets(32, -1);
    offsets[0] = offset;
    // This offset lies far outside the six words, yet the case "particles that fit" expects a good
    // load, so the slot must not be followed.
    offsets[20] = 12345;
    return ByteWriter().put(tag, 6, std::array<float, 6>{}, 1, 0, count).putAll(offsets).put(subRecord).bytes;
}

template <typename Value>
std::string patched(std::string bytes, size_t distanceFromEnd, Value value) {
    // The copy goes through memcpy because the place need not be aligned for Value. The distance
    // must be at least the size of Value, or the write would pass the end.
    std::memcpy(&bytes[bytes.size() - distanceFromEnd], &value, sizeof value);
    return bytes;
}

} // namespace

TEST(TuvoReader, ReadsEveryVersionAndParticleLayout) {
    // The two largest numbers stand for versions beyond the run from 1 to 7. One is even and one
    // odd, so both of them and the ordinary versions meet files with and without a system list.
    for (const int32_t version : {1, 2, 3, 4, 5, 6, 7, INT32_MAX - 1, INT32_MAX}) {
        for (const ParticleLayout layout : layouts) {
            SCOPED_TRACE(testing::Message() << "version " << version << ", layout " << int(layout));
            TuvoFrame file = sampleCache(version, layout);
            file.listsSystems = version % 2 == 0;
            const auto frame = load(file);
            ASSERT_NO_FATAL_FAILURE(expectHeaderOf(file, *frame));
            for (const auto& [channel, grid] : file.grids)
                EXPECT_EQ(test::cellsOf(*frame, channel), grid.cells);
            EXPECT_TRUE(test::holdsChannelsOf(frame->particleSystems[0], file.systems[0]));
            EXPECT_EQ(frame->particleSystems[0].extra, file.systems[0].extra);
            // The chunk layout is left out because, as the next test shows, its bounds are
            // expected only when the systems are listed.
            if (layout != ParticleLayout::chunk) {
                EXPECT_EQ(frame->particleBounds, sampleBounds);
            }
        }
    }
}

TEST(TuvoReader, HeaderOnlyReadsParticlesOnlyToLearnTheirBounds) {
    for (const ParticleLayout layout : layouts) {
        for (const bool listed : {true, false}) {
            // This pair has neither a list nor a particle record to take bounds from, so nothing
            // is expected of it.
            if (layout == ParticleLayout::chunk && !listed) continue;
            TuvoFrame file = sampleCache(6, layout);
            file.listsSystems = listed;
            file.systems[0].idForm = std::nullopt;
            const auto frame = load(file, {.mapping = "1,Smoke_zor;", .headerOnly = true});
            ASSERT_NO_FATAL_FAILURE(expectHeaderOf(file, *frame));
            EXPECT_TRUE(frame->flags.has(FrameFlag::headerOnly));
            EXPECT_EQ(frame->particleBounds, sampleBounds);
            // With a list the bounds are known without loading a particle. Without one Foam has to
            // be read for them and so counts as used; Empty does not.
            EXPECT_EQ(frame->getNumUsedParticleSystems(), listed ? 0 : 1);
            EXPECT_EQ(frame->packedGridDataSzInts, 1);
            // The cells are not loaded, but the stored range still arrives, hence the maximum of
            // 9.
            EXPECT_FALSE(frame->getChannel(ChSmoke).present);
            EXPECT_EQ(frame->channels[ChSmoke].max, 9.0f);
        }
    }
}

TEST(TuvoReader, KeepsTheValuesThatOnlyOthersUse) {
    // Fifty doubles fill the 400 bytes that record 12 announces. Entry 1 comes back as the frame
    // time and entry 44 as blendedValue.
    std::array<double, 50> block{};
    block[1] = 1.5;
    block[44] = 2.5;
    const Transform first = Transform::scaling(Vector(2)), later = Transform::scaling(Vector(3));
    TuvoFrame file;
    // Order matters: record 11 sets three transforms, and record 6 after it replaces the first of
    // them. The expected array is therefore first, later, default and not later, later, default.
    file.extraRecords = ByteWriter()
                            .put(12, 400, block)
                            .put(11, later, later, Transform{}, std::array<char, 8>{'t'})
                            .put(6, first)
                            .put(9, 77, 0.5f)
                            .bytes;
    // Chunk 4242 is unknown and comes first, so the two behind it are read only if the reader
    // skips it by its size.
    file.extraChunks = {{4242, {1, 2, 3}},
                        {1004, ByteWriter().put(2, 31, int64_t{1} << 40, 32, int64_t{5}).bytes},
                        {1005, ByteWriter().put(std::array<int64_t, 3>{1, 2, 3}).bytes}};
    auto frame = load(file);
    EXPECT_EQ(frame->headerBlock.frameTime, 1.5);
    EXPECT_EQ(frame->headerBlock.blendedValue, 2.5);
    EXPECT_EQ(frame->headerBlock.sequenceNumber, 77);
    EXPECT_EQ(frame->headerBlock.transformsTail[0], std::byte{'t'});
    EXPECT_EQ(frame->headerScalar, 0.5f);
    EXPECT_EQ(frame->extraTransforms, (std::array{first, later, Transform{}}));
    EXPECT_EQ(frame->fileOffsets[31], int64_t{1} << 40);
    // A slot that the chunk does not name keeps -1.
    EXPECT_EQ(frame->fileOffsets[0], -1);
    EXPECT_EQ(frame->extraChunkData, (std::array<int64_t, 3>{1, 2, 3}));

    // Record 8 gives the time as a float. Tag 14 is the unknown one, so the 4 and 99 behind it
    // must not reach frameNumber.
    file.extraRecords = ByteWriter().put(8, 0.25f, 14, 4, 99).bytes;
    frame = load(file);
    EXPECT_EQ(frame->headerBlock.frameTime, 0.25);
    EXPECT_EQ(frame->frameNumber, 0) << "An unknown tag ends the header.";
}

TEST(TuvoReader, EarlyVersionsEndTheirChunksWithTheSystemList) {
    TuvoFrame file;
    file.infoText = "late";
    // This is a list of no systems. The text is expected from behind it, so version 2 stops before
    // the text and version 3 goes on to it.
    file.extraChunks = {{1000, ByteWriter().put(0, sampleBounds, 0).bytes}};
    file.version = 2;
    EXPECT_EQ(load(file)->infoText.view(), "");
    file.version = 3;
    EXPECT_EQ(load(file)->infoText.view(), "late");
}

TEST(TuvoReader, OrdersFallingIdsAndCountsStrayParticles) {
    const test::ThreadPool pool;
    TuvoFrame file;
    file.particleLayout = ParticleLayout::rawRecord;
    file.listsSystems = false;
    // The ids 5, 8, 6 rise and then fall, so the order by id is particle 0, then 2, then 1.
    file.addSystem("Foam").setVectors(0, {{NAN, 0, 0}, {2e5f, -2e5f, 1}, {5e4f, 5e4f, 0}}).setIds({5, 8, 6});
    const test::LogCapture log;
    const auto frame = load(file);
    EXPECT_TRUE(std::ranges::equal(frame->particleSystems[0].idOrder, std::array{0, 2, 1}));
    // The box holds the second particle alone. The one with NaN and {5e4, 5e4, 0} are the two
    // counted as bad, while {2e5, -2e5, 1} stays although its single coordinates are larger.
    EXPECT_EQ(frame->particleBounds, (Box{{2e5f, -2e5f, 1}, {2e5f, -2e5f, 1}}));
    EXPECT_EQ(log.text(), "#bad particles found in group Foam, count:2\n");
}

TEST(TuvoReader, NamesWhatIsWrongWithAFile) {
    TuvoFrame plain;
    // Version 3 ends in a footer with a four-byte offset, 16 bytes from the end. The default
    // version has an eight-byte one, 20 bytes from the end, which the wide case patches.
    plain.version = 3;
    const std::string good = plain.encode();
    const auto withRecord = [&](const standin::Bytes& record) {
        TuvoFrame file = plain;
        file.extraRecords = record;
        return file.encode();
    };
    const auto withChunk = [&](int32_t id, const ByteWriter& payload) {
        TuvoFrame file = plain;
        file.extraChunks = {{id, payload.bytes}};
        return file.encode();
    };
    std::string backwards = withChunk(4242, {});
    // Skips the four letters and the four-byte chunk id to reach the size. A size of -8 there
    // would lead from the end of the size back to the chunk's own id, and a reader that followed
    // it would loop for ever.
    const size_t chunkSize = backwards.find("DATA") + 8;
    // Most cases claim more than the file holds, or a negative amount. The resolution -1, -1, 1
    // has a product of 1, so checking the cell count alone would let it through.
    const struct {
        const char* what;
        std::string bytes;
        const char* logged;
        ReadResult result = ReadResult::broken;
    } cases[] = {
        {"no footer", good + "!", "Failed reading the tuvo2 file footer!\nThe file is", ReadResult::noFooter},
        {"too short for a footer", "TUVO", "Failed while seeking to tuvo2 magic!\n"},
        {"negative narrow offset", patched(good, 16, -1), "", ReadResult::notOpened},
        {"huge wide offset", patched(TuvoFrame().encode(), 20, INT64_MAX), "Failed reading chunk id!\n"},
        {"no tag", "X" + good.substr(1), "[ERROR] No tuvo header!\n"},
        {"negative chunk size", patched(backwards, backwards.size() - chunkSize, -8), ""},
        {"too many systems", withChunk(1000, ByteWriter().put(INT32_MAX)), ""},
        {"long text", withChunk(1001, ByteWriter().put(INT32_MAX)), ""},
        {"long particle stream", withChunk(1002, ByteWriter().put(1, 0, 0, 1, 0.0, 1, 0, 0, INT32_MAX)),
         "Failed to load compressed particle data!\n"},
        {"negative grid size", withRecord(ByteWriter().put(3, 1, 1, 1, -1).bytes),
         "bad packedGridDataSzInts!\n"},
        {"long grid data", withRecord(ByteWriter().put(3, 1, 1, 1, INT32_MAX).bytes), "x41\n"},
        {"negative resolution", withRecord(ByteWriter().put(3, -1, -1, 1, 0).bytes), ""},
        {"overflowing resolution", withRecord(ByteWriter().put(3, Vec3i(INT32_MAX), 0).bytes), ""},
        {"long header block", withRecord(ByteWriter().put(12, 9999, std::array<char, 392>{}).bytes),
         "x121\n"},
        {"particles that fit", withRecord(particleRecord(7, 2, 0)), "", ReadResult::ok},
        {"particles past the data", withRecord(particleRecord(7, 2, 1)), ""},
        {"negative word offset", withRecord(particleRecord(13, 2, -2)), ""},
        {"negative particle count", withRecord(particleRecord(7, -1, 0)), ""},
        {"no codec stream", withRecord(particleRecord(13, 2, 0)), "Unknown compressor version!\n"},
        {"unknown sub-record", withRecord(particleRecord(7, 2, 0, 4)), "[ERROR] Unknown data chunk!\n"},
    };
    for (const auto& [what, bytes, logged, result] : cases) {
        SCOPED_TRACE(what);
        const test::LogCapture log;
        ZorvaneFrameData frame;
        EXPECT_EQ(loadBytes(frame, bytes), result);
        EXPECT_TRUE(log.contains(logged)) << log.text();
        EXPECT_EQ(log.contains("ImportTuv broken file. File is: "), result == ReadResult::broken);
        // Grid data may remain only after a good load; a broken one must not leave a half-filled
        // buffer in the frame.
        EXPECT_EQ(frame.packedGridData != nullptr, result == ReadResult::ok);
    }
}

TEST(LoadFile, ChoosesTheReaderByExtensionAndRemembersTheFile) {
    // The literal is split because a hex escape takes in every hex digit that follows, and "be"
    // would become part of it. The name also covers bytes outside ASCII and an extension in
    // capitals.
    const std::string path = test::scratchPath("Rauch \xC3\xBC"
                                               "ber.TUV");
    sampleCache(6, ParticleLayout::chunk).write(path);
    ZorvaneFrameData frame;
    const auto loadPath = [&](const char* name) { return frame.loadFile(name, "", 3.0, true, false); };
    EXPECT_EQ(loadPath(path.c_str()), ReadResult::ok);
    EXPECT_EQ(frame.path.view(), path);
    EXPECT_GT(frame.fileModTime, 0);

    // The same frame is used again, so the path, the time and the systems of the good load must be
    // cleared by the failed one.
    EXPECT_EQ(loadPath("missing.tuv"), ReadResult::notOpened);
    EXPECT_TRUE(frame.path.empty());
    EXPECT_EQ(frame.fileModTime, 0);
    EXPECT_EQ(frame.getNumParticleSystems(), 0);
    EXPECT_EQ(loadPath(nullptr), ReadResult::notOpened);
    EXPECT_EQ(loadPath("smoke.txt"), ReadResult::notOpened);
    // A known extension whose library is absent gets its own result, unlike the unknown .txt.
    EXPECT_EQ(loadPath("smoke.vdb"), ReadResult::libraryMissing);
    EXPECT_EQ(readFrameInfo("smoke.f3d", &frame, ""), ReadResult::libraryMissing);
    // The file exists, so the null frame alone decides this result.
    EXPECT_EQ(readFrameInfo(path.c_str(), nullptr, ""), ReadResult::noFrame);
}

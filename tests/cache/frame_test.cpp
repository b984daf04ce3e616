/*
 * Builds small frames, mostly by encoding a TuvoFrame and loading it, and checks what
 * ZorvaneFrameData answers about channels, ranges and particle systems. Loading leaves grids
 * packed; getters such as getChannel decode one when it is first asked for, or derive it, as with
 * the speed from three velocities. Reading `channels` directly shows the state without decoding,
 * so tests do that before they call a getter. Further tests cover damaged grids, memory use and
 * threads that share a frame.
 */
#include "tests/cache/sample_cache.h"
#include "tests/support/frames.h"
#include "tests/support/heap_faults.h"
#include "tests/support/log_capture.h"
#include "tests/support/near.h"
#include "tests/support/rendezvous.h"
#include "tests/support/thread_pool.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

using namespace GridChannels;
using standin::TuvoFrame;
using test::cellsOf;
using test::load;
using test::uniform;
using Floats = std::vector<float>;

namespace {

/// {min, max - min}, or empty when the frame reports no range.
Floats rangeOf(ZorvaneFrameData& frame, int channel) {
    Floats range(2);
    // Without a range the call must still write {0, 1}; the zeros set above would reveal one that
    // wrote nothing.
    if (frame.getChannelRange(channel, range.data())) return range;
    EXPECT_EQ(range, (Floats{0, 1}));
    return {};
}

/// Two cells with the velocity (3, 4, 12), and an orange whose packed word has something in its top byte.
TuvoFrame movingOrange() {
    // The speed is the root of 9 + 16 + 144 = 169, so 13, and the fuel is 5 and then -2. A packed
    // word has red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: here 255, 128 and 0.
    TuvoFrame file({2, 1, 1});
    file.addVectorGrid(ChVelX, [](const Vector&) { return Vector(3, 4, 12); }, {.zones = 2});
    file.addGrid(ChFuel, [](const Vector& p) { return 5.0f - 7.0f * p.x; });
    file.packedColor = {0x00FF8000, 0x7FFF8000};
    return file;
}

} // namespace

TEST(Frame, ReportsChannelsFromItsMask) {
    const struct {
        uint32_t mask;
        int channel;
        bool stored, offered;
    } cases[] = {
        {bit(ChSmoke), ChSmoke, true, true},
        {bit(ChRGB32), ChRGB32, false, false},
        {bit(ChRGB32), ChGreen, true, true},
        {velocityMask, ChSpeed, false, true},
        {bit(ChVelX) | bit(ChVelZ), ChSpeed, false, false},
        {~0u, 31, false, false},
        {~0u, 32, false, false},
        {~0u, -1, false, false},
    };
    ZorvaneFrameData frame;
    for (const auto& [mask, channel, stored, offered] : cases) {
        // No grid is loaded, so both answers must come from the mask's bits. The speed needs all
        // three velocity bits, and channel numbers such as 32 and -1 must give false although the
        // whole mask is set.
        frame.channelMask = mask;
        EXPECT_EQ(frame.hasStoredChannel(channel), stored) << channel;
        EXPECT_EQ(frame.hasChannel(channel), offered) << channel;
    }
}

TEST(Frame, SwapsItsAxesAndBack) {
    ZorvaneFrameData frame;
    const Transform upright{{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {10, 11, 12}};
    frame.transform = upright;
    // The third row moves up, and the second moves down with its sign changed. The argument names
    // the row that takes the minus sign, so the way back needs yRow: it moves (-4, -5, -6) up as
    // (4, 5, 6).
    frame.swapYZAxes(ZorvaneFrameData::zRow);
    EXPECT_EQ(frame.transform, (Transform{{{1, 2, 3}, {7, 8, 9}, {-4, -5, -6}}, {10, 11, 12}}));
    EXPECT_TRUE(frame.axesSwapped);
    frame.swapYZAxes(ZorvaneFrameData::yRow);
    EXPECT_EQ(frame.transform, upright);
    EXPECT_FALSE(frame.axesSwapped);
}

TEST(Frame, CountsOnlySystemsWithPositionsAsUsed) {
    ZorvaneFrameData frame;
    test::addParticleSystem(frame, "A", {});
    test::addParticleSystem(frame, "B", {{1, 2, 3}});
    test::addParticleSystem(frame, "", {{4, 5, 6}});
    EXPECT_EQ(frame.getNumUsedParticleSystems(), 2);
    // "A" has no positions, so used system 0 is "B", which has the index 1 among all systems. A
    // null name finds the system with the empty name.
    EXPECT_EQ(frame.getUsedParticleSystem(0), frame.findParticleSystem("B"));
    EXPECT_EQ(frame.getUsedParticleSystem(1), frame.findParticleSystem(nullptr));
    EXPECT_EQ(frame.getUsedParticleSystem(2), nullptr);
    // Names are matched with their case.
    EXPECT_EQ(frame.findParticleSystemIndex("b"), ZorvaneFrameData::noSystem);

    // The fault makes the growth to four systems fail; the three that exist must keep their data.
    const test::HeapFault noMemory(0);
    EXPECT_FALSE(frame.setNumParticleSystems(4));
    Vector position{};
    EXPECT_TRUE(frame.getParticleSystem(1)->getValue(0, ParticleChannels::position, &position));
    EXPECT_EQ(position, Vector(1, 2, 3));
}

TEST(FrameChannels, AreDecodedOnFirstUseAndDerivedWhenNotStored) {
    const auto frame = load(movingOrange());
    // Copied before a grid is decoded, to compare with the block afterwards.
    const std::vector<int32_t> packed(frame->packedGridData,
                                      frame->packedGridData + frame->packedGridDataSzInts);
    EXPECT_FALSE(frame->channels[ChVelX].present);
    EXPECT_EQ(cellsOf(*frame, ChSpeed), (Floats{13, 13}));
    // Decoding the velocities for the speed must not decode the fuel along with them.
    EXPECT_FALSE(frame->channels[ChFuel].present);
    // Bytes are multiplied by the reciprocal of 255, which can differ from a division in the last
    // bit.
    EXPECT_EQ(cellsOf(*frame, ChGreen), Floats(2, 128.0f * (1.0f / 255.0f)));
    EXPECT_EQ(cellsOf(*frame, ChRed), (Floats{1, 1}));
    EXPECT_EQ(cellsOf(*frame, ChBlue), (Floats{0, 0}));
    // Neither a channel that is already decoded nor one that is absent may cost an allocation.
    EXPECT_EQ(test::countAllocations([&] {
                  for (const int channel : {ChSpeed, ChRed, ChRGB32, ChSmoke, ChNone})
                      frame->getChannel(channel);
              }),
              0);
    // The packed colour has no float grid of its own, only its three components have.
    EXPECT_FALSE(frame->getChannel(ChRGB32).present);
    // The frame keeps its packed block until it is cleared, also once every grid in it is decoded.
    EXPECT_TRUE(frame->getChannel(ChFuel).present);
    EXPECT_EQ(
        std::vector<int32_t>(frame->packedGridData, frame->packedGridData + frame->packedGridDataSzInts),
        packed);
    // Numbers outside 0 to 31 are clamped to the nearest slot, so the reference is valid for any
    // argument.
    EXPECT_EQ(&frame->getChannel(-4), &frame->channels[0]);
    EXPECT_EQ(&frame->getChannel(40), &frame->channels[31]);

    TuvoFrame partial = movingOrange();
    // The speed cannot be derived from two velocities.
    partial.grids.erase(ChVelY);
    EXPECT_FALSE(load(partial)->getChannel(ChSpeed).present);
}

TEST(FrameChannels, PackedColorLeavesAStoredComponentInPlace) {
    TuvoFrame file = movingOrange();
    file.addGrid(ChRed, uniform(0.25f));
    const auto frame = load(file);
    // The packed word would give 1 for red. Unpacking blue afterwards must neither replace the
    // stored 0.25 nor move its cells, since a caller may still hold this pointer.
    const float* red = frame->getChannelData(ChRed);
    EXPECT_TRUE(frame->getChannel(ChBlue).present);
    EXPECT_EQ(frame->getChannelData(ChRed), red);
    EXPECT_EQ(red[1], 0.25f);
}

TEST(FrameChannels, FollowTheMappingWithTheirStoredRanges) {
    TuvoFrame file = movingOrange();
    file.grids[ChFuel].storedRange = {-8.0f, 8.0f};
    // Each entry is a channel number and a grid name. ChT and ChSmoke, 1 and 2, share one grid. 99
    // is no channel and "nothing" names no grid; both entries are passed over. The last entry
    // counts without a closing semicolon, too.
    const auto frame = load(file, {.mapping = "1,Fuel_zor;2,Fuel_zor;99,Fuel_zor;5,nothing;22,ColorR_zor"});
    EXPECT_EQ(rangeOf(*frame, ChSmoke), (Floats{-8, 16}));
    EXPECT_FALSE(frame->channels[ChSmoke].present) << "A stored range needs no decoding.";
    EXPECT_EQ(cellsOf(*frame, ChT), (Floats{5, -2}));
    // One decoding serves both channels.
    EXPECT_EQ(frame->getChannelData(ChT), frame->getChannelData(ChSmoke));
    EXPECT_EQ(rangeOf(*frame, ChT), (Floats{-8, 16}));
    EXPECT_EQ(cellsOf(*frame, ChVisc), (Floats{1, 1}));
    // Once there is a mapping, a grid is no longer offered under its own channel unless the
    // mapping says so.
    for (const int hidden : {ChFuel, ChVelX, ChVelY, ChRed, ChSpeed})
        EXPECT_EQ(rangeOf(*frame, hidden), Floats{});

    // Velocity X is to come from the speed, which is itself derived from velocity X. The lookup
    // must end with neither of them instead of going round for ever.
    const auto circular = load(file, {.mapping = "4,Speed_zor;5,VelocityY_zor;6,VelocityZ_zor;"});
    EXPECT_FALSE(circular->getChannel(ChVelX).present);
    EXPECT_FALSE(circular->getChannel(ChSpeed).present);
}

TEST(FrameChannels, RangeIsMeasuredUnlessTheFileStoresIt) {
    TuvoFrame file = movingOrange();
    // The chunk gives one range, 0.25 to 0.75 for green. It takes precedence over the cells: both
    // are about 0.502, so measuring would give the extent 0.
    file.extraChunks = {{1003, standin::ByteWriter().put(1, ChGreen, 0.25f, 0.75f).bytes}};
    const auto frame = load(file);
    // Measured from the cells 5 and -2: the least is -2 and the extent 7.
    EXPECT_EQ(rangeOf(*frame, ChFuel), (Floats{-2, 7}));
    EXPECT_EQ(rangeOf(*frame, ChRed), (Floats{1, 0}));
    EXPECT_EQ(rangeOf(*frame, ChGreen), (Floats{0.25f, 0.5f}));
    EXPECT_EQ(rangeOf(*frame, ChSmoke), Floats{});
    EXPECT_EQ(rangeOf(*frame, 32), Floats{});
}

TEST(FrameChannels, ReadInfinitiesAsTheNearerEndOfTheFiniteRangeAndSaySo) {
    constexpr float infinity = std::numeric_limits<float>::infinity();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    // In the smoke grid, the finite cells 0.5, -2 and 3 set the range; its NaN counts among the
    // three voxels but is kept. NaNs alone cause no warning. Where nothing is finite, infinities
    // become 0. A stored range with an infinite end gives way to the measured one, 1 to 6.
    const struct {
        int channel;
        Floats stored;
        std::optional<std::array<float, 2>> storedRange;
        Floats read, range;
        const char* warning = nullptr;
    } cases[] = {
        {ChSmoke,
         {0.5f, infinity, -2, -infinity, nan, 3},
         {},
         {0.5f, 3, -2, -2, nan, 3},
         {-2, 5},
         "sample.tuv, grid \"Smoke_zor\": 3 voxels are not finite. Infinities are read as the nearer end of "
         "the finite range, -2 to 3.\n"},
        {ChT, {1, 0, 2, nan, 4, nan}, {}, {1, 0, 2, nan, 4, nan}, {0, 4}},
        {ChFuel,
         Floats(6, infinity),
         {},
         Floats(6, 0),
         {0, 0},
         "sample.tuv, grid \"Fuel_zor\": none of its 6 voxels is finite. Infinities are read as 0.\n"},
        {ChVisc, {1, 2, 3, 4, 5, 6}, {{0, infinity}}, {1, 2, 3, 4, 5, 6}, {1, 5}},
        // A single finite value is a range too.
        {ChWaveletEnergy,
         {2, infinity, 2, 2, 2, 2},
         {},
         Floats(6, 2),
         {2, 0},
         "sample.tuv, grid \"WaveletEnergy_zor\": 1 voxel is not finite. Infinities are read as the "
         "nearer end of the finite range, 2 to 2.\n"},
    };
    TuvoFrame file({6, 1, 1});
    for (const auto& written : cases) {
        standin::TuvoGrid& grid = file.addGrid(written.channel, uniform(0));
        grid.cells = written.stored;
        grid.storedRange = written.storedRange;
    }
    const test::LogCapture log;
    const auto frame = load(file);
    for (const auto& [channel, stored, storedRange, read, range, warning] : cases) {
        SCOPED_TRACE(channel);
        // Compared through test::listed because a NaN is not equal to itself, so comparing the
        // vectors would fail.
        EXPECT_EQ(test::listed(cellsOf(*frame, channel)), test::listed(read));
        EXPECT_EQ(test::listed(rangeOf(*frame, channel)), test::listed(range));
        if (warning) {
            EXPECT_EQ(test::timesFound(log.text(), warning), 1) << log.text();
        }
    }
    // Each grid is looked at once, as it is decoded.
    EXPECT_EQ(test::timesFound(log.text(), "[WARNING]"), 3) << log.text();
}

TEST(FrameChannels, ShortStreamsLeaveZerosAndDamagedOnesNothing) {
    TuvoFrame file = movingOrange();
    // The frame has two cells. One value is too few and leaves the other cell 0; three, as in the
    // velocity and the packed colours below, are too many and give no grid.
    file.grids[ChFuel].cells = {5};
    file.grids[ChVelX].cells = {1, 2, 3};
    file.packedColor.push_back(0);
    const auto frame = load(file);
    EXPECT_EQ(cellsOf(*frame, ChFuel), (Floats{5, 0}));
    // ChVelX comes twice because a failed grid must fail and be logged again on the next request.
    for (const int damaged : {ChVelX, ChVelX, ChRed}) {
        const test::LogCapture log;
        EXPECT_EQ(frame->getChannelData(damaged), nullptr);
        EXPECT_TRUE(log.contains("[ERROR] Invalid cache file!\n")) << log.text();
    }
}

TEST(FrameChannels, ReadsAndSamplesTakeAbsentChannelsAsZero) {
    const auto ramp = [](const Vector& p) { return p.x + 10 * p.y + 100 * p.z; };
    const auto frame =
        test::makeFrame({10, 10, 10}, {{ChVelX, ramp}, {ChVelZ, uniform(2)}, {31, uniform(3)}});
    Floats out(3, -1.0f);
    // The cell is clamped to (0, 5, 9), so the ramp gives 0 + 50 + 900 = 950. The other two
    // results are the absent velocity Y and the stored Z.
    EXPECT_TRUE(frame->readCellChannels({-3, 5, 1000}, ChVelX, 3, out.data()));
    EXPECT_EQ(out, (Floats{950, 0, 2}));
    out.assign(3, -1.0f);
    // Interpolation reproduces a linear ramp: 0.5 + 15 + 225 = 240.5.
    EXPECT_TRUE(frame->sampleChannels({0.5f, 1.5f, 2.25f}, ChVelX, 3, out.data()));
    EXPECT_EQ(out, (Floats{240.5f, 0, 2}));
    // Channel 31 is the last, so the two after it read as zero.
    EXPECT_TRUE(frame->sampleChannels({1, 1, 1}, 31, 3, out.data()));
    EXPECT_EQ(out, (Floats{3, 0, 0}));
    // The first channel decides. It is absent, so the call returns false and the second result is
    // 0, although velocity Z is stored.
    EXPECT_FALSE(frame->sampleChannels({1, 1, 1}, ChVelY, 3, out.data()));
    EXPECT_EQ(out, (Floats{0, 0, 0}));

    // A side of 0 leaves no cell that a position could be clamped to.
    const auto empty = test::makeFrame({4, 0, 4}, {{ChSmoke, uniform(1)}});
    EXPECT_FALSE(empty->readCellChannels({0, 0, 0}, ChSmoke, 1, out.data()));
    EXPECT_EQ(rangeOf(*empty, ChSmoke), Floats{});
}

TEST(FrameChannels, DecodingNeedsLittleMoreMemoryThanTheGrid) {
    const test::ThreadPool pool;
    // 64 * 64 * 128 cells of four bytes make 2 MB.
    constexpr int64_t megabyte = 1 << 20, gridBytes = 2 * megabyte;
    for (const int zones : {0, 2}) {
        TuvoFrame file({64, 64, 128});
        file.addGrid(
            ChSmoke, [](const Vector& p) { return p.y; }, standin::ChannelCoding::quantised(8, 0, zones));
        const auto frame = load(file);
        // Taken after loading, so the packed data of the file does not count.
        const int64_t before = standin::memory::liveBytes();
        standin::memory::resetPeak();
        ASSERT_TRUE(frame->getChannel(ChSmoke).present);
        // Each job that has a zone needs a buffer of its own; the other jobs need none.
        const int buffers = std::max(zones, 1);
        // Half a megabyte is allowed for each buffer: a peak of 2.5 MB without zones and 3 MB with
        // two.
        EXPECT_LE(standin::memory::peakBytes() - before, gridBytes + buffers * megabyte / 2);
        // The buffers must be gone once the grid is decoded, so less may remain than one of them
        // is allowed.
        EXPECT_LE(standin::memory::liveBytes() - before, gridBytes + megabyte / 4);
    }
}

TEST(FrameChannels, ThreadsShareOneDecodingOfEverything) {
    const test::ThreadPool pool;
    TuvoFrame file = test::sampleCache(6, standin::ParticleLayout::chunk);
    file.addVectorGrid(ChVelX, [](const Vector&) { return Vector(3, 4, 12); }, {.zones = 3});
    constexpr int threads = 8;
    for (int round = 0; round < 10; ++round) {
        // Each round needs a new frame, since one that is already decoded leaves nothing to race
        // for.
        const auto frame = load(file);
        // Each thread fills a set of its own, so the sets need no lock.
        std::vector<std::set<const float*>> seen(threads);
        test::Rendezvous start(threads);
        const auto use = [&](int thread) {
            constexpr int channels[] = {ChSpeed, ChRed, ChGreen, ChBlue, ChRGB32};
            ZorvaneFramePartSys& foam = frame->particleSystems[0];
            // Without a common start, the first thread could be finished before the others ask for
            // anything.
            start.arriveAndWait();
            for (int i = 0; i < 5; ++i) {
                // Odd threads skip the ID lookup in their first turn, so the even threads' first
                // lookups meet other first uses of the frame.
                if (thread % 2 == 0 || i > 0) {
                    EXPECT_EQ(foam.findParticleByID(-6), 2);
                }
                EXPECT_EQ(frame->getNumUsedParticleSystems(), 1);
                // Each thread asks for all five channels but starts at its own number modulo 5, so
                // the first requests differ.
                seen[thread].insert(frame->getChannelData(channels[(thread + i) % 5]));
                seen[thread].insert(foam.getChannelData(ParticleChannels::position));
                EXPECT_EQ(rangeOf(*frame, ChSpeed), (Floats{13, 0}));
            }
        };
        {
            // The threads are joined at the end of this scope, before `seen` is compared.
            std::vector<std::jthread> users;
            for (int thread = 0; thread < threads; ++thread) users.emplace_back(use, thread);
        }
        // Equal sets mean that all threads were given the same pointers, so none got a second copy
        // of a grid.
        EXPECT_EQ(seen, std::vector(threads, seen[0]));
    }
}

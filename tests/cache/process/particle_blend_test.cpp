/*
 * Tests the blending of particle systems and the rebuilding of a liquid's grids from its blended
 * particles. Particles are paired by id; one that has no partner, or that is selected instead of
 * averaged, is kept or dropped by a lot drawn from its id, so the outcome can be repeated. The
 * helpers build frames with known ids and positions, and valuesById reads results back by id. The
 * liquid tests blend a frame with itself, which leaves the particles where they are and makes the
 * rebuilt cells predictable.
 */
#include "cache/process/particle_blend.h"

#include "tests/cache/process/blended.h"
#include "tests/support/heap_faults.h"
#include "tests/support/log_capture.h"
#include "tests/support/near.h"
#include "tests/support/random.h"
#include "tests/support/thread_pool.h"

#include <map>
#include <numeric>

namespace {

using namespace GridChannels;
namespace Particle = ParticleChannels;
using test::Blended;
using Frame = std::unique_ptr<ZorvaneFrameData>;
using Ids = std::vector<int64_t>;

Ids idRange(int64_t first, size_t count) {
    Ids ids(count);
    std::iota(ids.begin(), ids.end(), first);
    return ids;
}

/// A frame with a system "Foam" in which particle n lies at (n, `y`, 0).
Frame foamFrame(const Ids& ids, float y) {
    std::vector<Vector> positions;
    for (const int64_t id : ids) positions.emplace_back(static_cast<float>(id), y, 0.0f);
    Frame frame = test::makeFrame(Vec3i(4));
    test::setParticleChannel(test::addParticleSystem(*frame, "Foam", positions), Particle::id, ids);
    return frame;
}

// Value must have the type the channel stores, which is why the callers spell out int32_t for an
// integer channel.
template <typename Value>
void fillChannel(ZorvaneFrameData& frame, int channel, const Value& value) {
    ZorvaneFramePartSys& system = frame.particleSystems[0];
    test::setParticleChannel(system, channel, std::vector<Value>(system.numParticles, value));
}

template <typename Value>
std::map<int64_t, Value> valuesById(Blended& blended, int channel) {
    std::map<int64_t, Value> values;
    ZorvaneFramePartSys& system = blended.frame.particleSystems[0];
    int64_t particle = 0;
    for (const int64_t id : system.getIds()) EXPECT_TRUE(system.getValue(particle++, channel, &values[id]));
    // A repeated id would share one entry and make the map smaller than the system, so this also
    // checks that ids are unique.
    EXPECT_EQ(std::ssize(values), system.numParticles);
    return values;
}

TEST(ParticleBlend, TheLotOfAParticleComesFromItsId) {
    for (const auto& [id, lot] : {std::pair{0, 0.798528f}, {1, 0.942291f}, {2, 0.086053f}, {1000, 0.394668f}})
        EXPECT_NEAR(particleLot(id), lot, 1e-6f);
    // Adding 2^32 leaves the low 32 bits of an id as they are, and its lot too.
    EXPECT_EQ(particleLot(1000 + (int64_t{1} << 32)), particleLot(1000));
}

TEST(ParticleBlend, PairsShuffledIdsAndDropsLoneParticlesWithoutVelocity) {
    // The ids run from -20 to 99 and from 0 to 129, so 0 to 99 are in both frames.
    Ids idsA = idRange(-20, 120), idsB = idRange(0, 130);
    std::shuffle(idsA.begin(), idsA.end(), std::mt19937(1));
    std::shuffle(idsB.begin(), idsB.end(), std::mt19937(2));
    const Frame a = foamFrame(idsA, 0.0f), b = foamFrame(idsB, 8.0f);
    b->transform.offset = {0, -4, 2};
    constexpr int integerChannel = 12;
    fillChannel(*a, Particle::size, 1.0f);
    fillChannel(*b, Particle::size, 5.0f);
    fillChannel(*a, integerChannel, int32_t{7});
    fillChannel(*b, integerChannel, int32_t{99});
    fillChannel(*a, Particle::age, 1.0f);
    a->particleSystems[0].tag = 42;

    Blended blended(*a, *b, 0.25f);
    ZorvaneFramePartSys& foam = blended.frame.particleSystems[0];
    EXPECT_TRUE(std::ranges::equal(foam.getIds(), idRange(0, 100)));
    EXPECT_EQ(foam.tag, 42);
    // Age is missing from the mask because b does not have it.
    EXPECT_EQ(foam.channelMask, int32_t(bit(Particle::position) | bit(Particle::size) | bit(Particle::id) |
                                        bit(integerChannel)));
    // In the blended grid the offsets raise b's particles by 4 in y and a's by 2 in z. So y is
    // 0.25 * (8 + 4) = 3 and z is 0.75 * 2 = 1.5.
    for (const auto& [id, p] : valuesById<Vector>(blended, Particle::position))
        ASSERT_EQ(p, Vector(float(id), 3.0f, 1.5f));
    EXPECT_EQ(valuesById<float>(blended, Particle::size)[50], 2.0f);
    // Integers are not mixed; the value of a is kept.
    EXPECT_EQ(valuesById<int32_t>(blended, integerChannel)[50], 7);
}

TEST(ParticleBlend, LoneParticlesSurviveByLotAndMoveAlongTheirVelocity) {
    // The id ranges do not overlap, so no particle has a partner. Ids from 10000 up come from b.
    const Frame a = foamFrame(idRange(0, 10000), 0.0f), b = foamFrame(idRange(10000, 100), 0.0f);
    for (ZorvaneFrameData* frame : {a.get(), b.get()}) {
        fillChannel(*frame, Particle::velocity, Vector(0, 8, 0));
        // At a velocity of 8, a frame of 0.5 moves a particle by 4, and an age of 0.875
        // corresponds to 7.
        frame->frameTimeStep = 0.5f;
    }
    b->headerBlock.frameTime = 1.0;
    constexpr float t = 0.25f;

    struct Case {
        int32_t sequenceOfB;
        float age;
        float heightOfA, heightOfB;
    };
    // A newborn has gone back by its age once t has passed its birth; a dying particle goes on for a frame.
    for (const Case& c : {Case{1, 0.875f, t * 4, (1 - t) * -7},
                          {1, 0.5f, t * 4, 0},
                          {0, 0.875f, t * 7, (1 - t) * -4},
                          {-1, 0.875f, t * -7, (1 - t) * 4}}) {
        b->headerBlock.sequenceNumber = c.sequenceOfB;
        fillChannel(*a, Particle::age, c.age);
        fillChannel(*b, Particle::age, c.age);
        Blended blended(*a, *b, t);
        const auto positions = valuesById<Vector>(blended, Particle::position);
        // About 1 - t of a's 10000 particles should survive; the lots are fixed, so the exact
        // number can be expected.
        EXPECT_EQ(std::distance(positions.begin(), positions.lower_bound(10000)), 7504);
        for (const int64_t id : idRange(10000, 100))
            EXPECT_EQ(positions.contains(id), particleLot(id) >= 1 - t);
        // The map is sorted by id, so its first entry is a particle of a and its last one a
        // particle of b.
        EXPECT_EQ(positions.begin()->second.y, c.heightOfA);
        EXPECT_EQ(positions.rbegin()->second.y, c.heightOfB);
    }
}

TEST(ParticleBlend, SelectionTakesEachIdFromOneFrameIntoTheBlendedGrid) {
    const Frame a = foamFrame(idRange(0, 200), 0.0f), b = foamFrame(idRange(0, 200), 8.0f);
    b->transform.offset = {0, -4, 2};
    fillChannel(*a, Particle::viscosity, 1.0f);
    fillChannel(*b, Particle::viscosity, 1.0f);
    Blended blended(*a, *b, 0.4f, loopFadeBlend);
    const auto positions = valuesById<Vector>(blended, Particle::position);
    // Each id appears once: the two frames' choices complement each other, so none is lost or
    // doubled.
    EXPECT_EQ(positions.size(), 200u);
    for (const auto& [id, p] : positions)
        ASSERT_EQ(p, 0.4f < particleLot(id) ? Vector(float(id), 0, 2) : Vector(float(id), 12, 0));
    EXPECT_FALSE(blended.frame.particleSystems[0].hasChannel(Particle::viscosity));
}

TEST(ParticleBlend, NamesSystemsWithoutIdsAndAveragesBareCounts) {
    const Frame a = test::makeFrame(Vec3i(4), {{ChT, test::uniform(1.0f)}}),
                b = test::makeFrame(Vec3i(4), {{ChT, test::uniform(3.0f)}});
    for (const char* name : {"Mist", "OnlyInA", "Splash"}) test::addParticleSystem(*a, name, {Vector(1.0f)});
    // The order differs from that in a, so systems have to be paired by name; OnlyInA has no
    // partner and is left out of the blend.
    for (const char* name : {"Splash", "Mist"}) test::addParticleSystem(*b, name, {Vector(1.0f)});
    for (const auto& [frame, count] : {std::pair{a.get(), 10}, {b.get(), 21}}) {
        ASSERT_TRUE(frame->setNumParticleSystems(frame->getNumParticleSystems() + 1));
        // This system gets a count but no channels, so there is nothing to pair, and it is not
        // reported as lacking ids.
        frame->particleSystems.last().name = "Liquid";
        frame->particleSystems.last().setNumParticles(count);
    }

    Blended blended(*a, *b, 0.5f);
    EXPECT_EQ(blended.result.code, FrameLoadCode::missingIds);
    EXPECT_STREQ(blended.result.message.ptr(), "\nMist, Splash");
    ASSERT_EQ(blended.frame.getNumParticleSystems(), 3);
    EXPECT_EQ(blended.frame.getNumUsedParticleSystems(), 0);
    // (10 + 21) / 2 = 15.5 is cut to 15.
    EXPECT_EQ(blended.frame.findParticleSystem("Liquid")->numParticles, 15);
    EXPECT_EQ(blended.at(ChT, Vec3i(1)), 2.0f) << "a liquid without positions is interpolated";
}

/// Blended with itself, it has its grids rebuilt from these particles, alternately red and blue.
Frame liquidFrame(const Vec3i& res, const std::vector<Vector>& positions) {
    Frame frame = test::makeFrame(res);
    // No particle yields a 9 in the tests of colour and viscosity on few particles, so a cell that
    // was copied instead of rebuilt stands out.
    for (const int channel : {ChT, ChRed, ChGreen, ChBlue, ChVisc})
        test::setChannel(*frame, channel, test::uniform(9.0f));
    std::vector<Vector> colors;
    std::vector<float> viscosities;
    for (size_t i = 0; i < positions.size(); ++i) {
        colors.push_back(i % 2 ? Vector(0, 0, 1) : Vector(1, 0, 0));
        // Viscosities count up from 1, so an average tells which particles went into it.
        viscosities.push_back(static_cast<float>(i + 1));
    }
    ZorvaneFramePartSys& liquid = test::addParticleSystem(*frame, "Liquid", positions);
    test::setParticleChannel(liquid, Particle::id, idRange(0, positions.size()));
    test::setParticleChannel(liquid, Particle::color, colors);
    test::setParticleChannel(liquid, Particle::viscosity, viscosities);
    return frame;
}

TEST(LiquidRebuild, OneParticleGivesAConeAndColoursEightyCells) {
    const Vector drop{4.5f, 4.0f, 4.0f};
    // Just the first particle may leave a trace: the others are NaN, outside the grid or far
    // beyond it, and have viscosities 2 to 4 that would show in an average.
    const Frame frame = liquidFrame(
        {11, 10, 9}, {drop, Vector(std::numeric_limits<float>::quiet_NaN()), Vector(-0.5f), Vector(1e30f)});
    Blended blended(*frame, *frame, 0.5f);
    for (int64_t i = 0; i < frame->resolution.cellCount(); ++i) {
        const Vec3i cell = frame->resolution.cellAt(i);
        // The value falls from 1 at the particle to 0 two cells away; cell (4, 4, 4) is 0.5 away
        // and gets 0.75.
        ASSERT_NEAR(blended.at(ChT, cell), std::max(0.0f, 1 - length(drop - cell.toVector()) / 2), 1e-6f)
            << cell.toVector();
    }
    for (const int channel : {ChRed, ChVisc}) {
        EXPECT_EQ(std::ranges::count(blended.cells(channel), 1.0f), 80);
        // The grid has 11 * 10 * 9 = 990 cells, so 910 must be zero.
        EXPECT_EQ(std::ranges::count(blended.cells(channel), 0.0f), frame->resolution.cellCount() - 80);
    }
}

TEST(LiquidRebuild, ACellAveragesItsParticlesAndOneOnTheUpperChildCountsToTheLower) {
    // The particle at 5.0 lies on the border between cells 4 and 5 and counts to cell 4, which
    // averages viscosities 1 and 2. Cell 5 has just the one of 3, and at x = 5 the filter gives
    // (1.5 + 3) / 2 = 2.25.
    const Frame frame = liquidFrame(Vec3i(10), {{4.2f, 4, 4}, {5.0f, 4, 4}, {5.5f, 4, 4}});
    Blended blended(*frame, *frame, 0.5f);
    // Cell 4 has 1.5 and cell 5 has 3; the box filter takes each cell with the one below it.
    for (const auto& [x, viscosity] :
         {std::pair{1, 0.0f}, {2, 1.5f}, {4, 1.5f}, {5, 2.25f}, {6, 3.0f}, {8, 3.0f}, {9, 0.0f}})
        EXPECT_EQ(blended.at(ChVisc, {x, 4, 4}), viscosity) << x;
    // Cell 4 holds one red and one blue particle, hence half of each.
    EXPECT_EQ(
        Vector(blended.at(ChRed, Vec3i(4)), blended.at(ChGreen, Vec3i(4)), blended.at(ChBlue, Vec3i(4))),
        Vector(0.5f, 0, 0.5f));
}

TEST(LiquidRebuild, APoolIsFullUpToItsWallsAndItsSurfaceIsTheSameOnManyThreads) {
    // One particle in the middle of each cell up to z = 7.5; they have a radius of one cell.
    std::vector<Vector> positions;
    const Vec3i pool{8, 8, 8};
    for (int64_t i = 0; i < pool.cellCount(); ++i)
        positions.push_back(pool.cellAt(i).toVector() + Vector(0.5f));
    std::shuffle(positions.begin(), positions.end(), std::mt19937(1));
    const Frame frame = liquidFrame({8, 8, 15}, positions);

    Blended alone(*frame, *frame, 0.5f);
    // The corner and the middle must agree: a wall next to the liquid must not lower the value as
    // an open surface does.
    for (const int x : {0, 3, 7}) {
        EXPECT_EQ(alone.at(ChT, {x, x, 0}), 1.0f);
        EXPECT_EQ(alone.at(ChT, {x, x, 5}), 1.0f);
        // The top particles are at z = 7.5, so cell 9 is 1.5 above them and gets 1 - 1.5 / 2 =
        // 0.25; cell 10 is 2.5 above and gets nothing.
        EXPECT_NEAR(alone.at(ChT, {x, x, 9}), 0.25f, 1e-5f);
        EXPECT_NEAR(alone.at(ChT, {x, x, 8}), alone.at(ChT, {4, 4, 8}), 1e-5f);
        EXPECT_EQ(alone.at(ChT, {x, x, 10}), 0.0f);
    }
    // The fit to twelve particles 0.25 half cells below this cell and four 0.75 below, worked out separately.
    EXPECT_NEAR(alone.at(ChT, {4, 4, 8}), 0.707684f, 1e-5f);

    const test::ThreadPool threads;
    Blended threaded(*frame, *frame, 0.5f);
    for (const int channel : {ChT, ChRed, ChBlue, ChVisc})
        EXPECT_EQ(threaded.cells(channel), alone.cells(channel));
}

TEST(LiquidRebuild, DoesNotWalkTheRowsOfAGridWithoutCells) {
    const Frame frame = liquidFrame(Vec3i(1), {Vector(0.0f)});
    // There are no cells, but 2^60 rows; a loop over the rows that does not check the width first
    // would not end in practice.
    frame->resolution = {0, 1 << 30, 1 << 30};
    frame->releaseChannels();
    const Blended blended(*frame, *frame, 0.5f);
    EXPECT_EQ(blended.result.code, FrameLoadCode::loaded);
    EXPECT_TRUE(blended.frame.channels[ChT].present);
}

TEST(LiquidRebuild, EveryFailedAllocationIsReported) {
    const Frame frame = liquidFrame(Vec3i(4), {Vector(1.0f), Vector(2.0f)});
    // liquidFrame sets no velocity, and without one the blend would fall back to interpolation and
    // not reach the velocity buffers.
    test::setVectorChannels(*frame, ChVelX, [](const Vector&) { return Vector(1.0f); });
    Blended whole(*frame, *frame, 0.5f, {GridBlend::velocity});
    std::string reports;
    const test::LogCapture log;
    test::failEachAllocation([&](const test::HeapFault&) {
        const Blended blended(*frame, *frame, 0.5f, {GridBlend::velocity});
        // Each report ends in a bar, so the search below matches a whole name and not the start of
        // a longer one.
        if (blended.result.code == FrameLoadCode::blendFailed)
            reports += std::string(blended.result.message.view()) + '|';
    });
    for (const std::string what :
         {"particle systems", "blended frame's grid", "GridChannels::ChT", "GridChannels::ChRed",
          "GridChannels::ChGreen", "GridChannels::ChBlue", "RGB to grid buffers", "GridChannels::ChVisc",
          "viscosity to grid buffers", "grid channel 5", "velocity blend buffers", "packedGridData"})
        EXPECT_NE(reports.find("Out of memory during frame blending - could not allocate " + what + '|'),
                  std::string::npos)
            << what;
    // These two failures are looked for in the log, which has to be captured while the allocations
    // fail.
    EXPECT_TRUE(log.contains("[ERROR] Failed to allocate channel 4 for blending particles!\n"));
    EXPECT_TRUE(log.contains("Out-of-memory during particlesToArray buffer initialization\n"));
}

} // namespace

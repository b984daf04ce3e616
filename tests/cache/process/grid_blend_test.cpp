/*
 * Tests the blending of two frames' grids by interpolation, by velocity matching and by tracing
 * the flow, and the merging of their headers. Most frames are filled from functions of the cell
 * position, so that expected values can be worked out by hand or by a brute-force sum. The blends
 * run through Blended, whose cells and result code are then checked. Further tests cover the
 * fallback without a velocity, threads, held grids, wild values and pairs that are refused.
 */
#include "tests/cache/process/blended.h"
#include "tests/support/held_grids.h"
#include "tests/support/log_capture.h"
#include "tests/support/near.h"
#include "tests/support/random.h"
#include "tests/support/thread_pool.h"

#include <gtest/gtest.h>

namespace {

using namespace GridChannels;
using test::Blended;
using Frame = std::unique_ptr<ZorvaneFrameData>;

constexpr BlendMode byVelocity{GridBlend::velocity};
constexpr BlendMode byTracing{GridBlend::precise};
// Flows are stated in cells per frame but stored per second, so blobFrame multiplies by this.
constexpr float framesPerSecond = 30.0f;

/// Every channel that some mode treats in a way of its own, a third of the smoke being empty.
Frame randomFrame(const Vec3i& res, uint32_t seed) {
    test::Random random(seed);
    Frame frame = test::makeFrame(
        res, {{ChSmoke, [&](const Vector&) { return std::max(0.0f, random.uniform(-0.5f, 1.0f)); }}});
    for (const int channel : {ChT, ChSpeed, ChRed, ChFuel})
        test::setChannel(*frame, channel, [&](const Vector&) { return random.uniform(); });
    test::setVectorChannels(*frame, ChVelX, [&](const Vector&) { return random.point(-40.0f, 40.0f); });
    return frame;
}

// A cell outside a frame's grid counts as zero, which lets the brute-force sum run over the union
// of two grids.
float valueOrZero(ZorvaneFrameData& frame, int channel, const Vec3i& cell) {
    return frame.resolution.holds(cell) ? test::cellOf(frame.channels[channel], cell) : 0.0f;
}

/// A row of cells with a blob of smoke at `centre`, in a flow of `cellsPerFrame`.
Frame blobFrame(float centre, float cellsPerFrame) {
    // The blob is 1 at its centre, exp(-0.5) = 0.6065 one cell away and exp(-2) = 0.1353 two cells
    // away.
    Frame frame = test::makeFrame(
        {24, 3, 3}, {{ChSmoke, [=](const Vector& p) { return std::exp(-sqr(p.x - centre) / 2); }}});
    test::setVectorChannels(*frame, ChVelX,
                            [=](const Vector&) { return Vector(cellsPerFrame * framesPerSecond, 0, 0); });
    return frame;
}

std::vector<int> smokePeaks(Blended&& blended) {
    std::vector<int> peaks;
    const auto smoke = [&](int x) { return blended.at(ChSmoke, {x, 1, 1}); };
    for (int x = 1; x < blended.frame.resolution.x - 1; ++x) {
        // The threshold skips ripples on the flanks but keeps a peak halved by interpolation. With
        // > on the left and >= on the right, two equal neighbours count as one peak, at the lower
        // cell.
        if (smoke(x) > 0.3f && smoke(x) > smoke(x - 1) && smoke(x) >= smoke(x + 1)) peaks.push_back(x);
    }
    return peaks;
}

TEST(GridBlend, LinearModeMatchesBruteForceOnTheUnionOfTheGrids) {
    const Frame a = randomFrame({600, 4, 3}, 1), b = randomFrame({5, 3, 4}, 2);
    // Both frames need the same scale to be blended; just their offsets differ.
    a->transform = b->transform = Transform::scaling({2, 3, 4});
    a->transform.offset = {1, 1, 1};
    b->transform.offset = {3.2f, -1.3f, 1};
    constexpr float t = 0.25f;
    Blended blended(*a, *b, t);

    EXPECT_EQ(blended.result.code, FrameLoadCode::loaded);
    // A larger offset puts a grid's first cell lower. In x the offsets 1 and 3.2 differ by 2.2,
    // rounded to 2, so a starts at cell 2 and the union has 2 + 600 = 602 cells. In y they differ
    // by 2.3, so b starts at cell 2 and the union has 2 + 3 = 5.
    ASSERT_EQ(blended.frame.resolution, Vec3i(602, 5, 4));
    EXPECT_EQ(blended.frame.transform.offset, Vector(3, 1, 1));
    for (int64_t i = 0; i < blended.frame.resolution.cellCount(); ++i) {
        const Vec3i cell = blended.frame.resolution.cellAt(i);
        const auto inA = [&](int channel) {
            return (1.0 - t) * valueOrZero(*a, channel, cell - Vec3i(2, 0, 0));
        };
        const auto inB = [&](int channel) {
            return 1.0 * t * valueOrZero(*b, channel, cell - Vec3i(0, 2, 0));
        };
        const double smoke = inA(ChSmoke) + inB(ChSmoke);
        // Each colour is weighted by its frame's smoke. The divisions take out the weight that inA
        // and inB put on red, since the smoke factor already carries it; otherwise it would count
        // twice. Where there is hardly any smoke the colour is 0.
        const double red = inA(ChRed) / (1 - t) * inA(ChSmoke) + inB(ChRed) / t * inB(ChSmoke);
        ASSERT_NEAR(blended.at(ChFuel, cell), inA(ChFuel) + inB(ChFuel), 1e-6) << i;
        ASSERT_NEAR(blended.at(ChRed, cell), smoke > 1e-4 ? red / smoke : 0.0, 1e-5) << i;
    }
}

TEST(GridBlend, FollowingTheFlowMovesABlobWhereInterpolationDoublesIt) {
    const Frame a = blobFrame(8, 4), b = blobFrame(12, 4);
    // Interpolation leaves both blobs in place at half height. Tracing moves each one 4 * 0.5 = 2
    // cells, so they meet at 10.
    EXPECT_EQ(smokePeaks({*a, *b, 0.5f}), (std::vector{8, 12}));
    EXPECT_EQ(smokePeaks({*a, *b, 0.5f, byTracing}), std::vector{10});

    // The match of a cell is the first point of its value that the search meets, on either flank of the
    // blob. These values come from a separate implementation of that search in double precision.
    Blended matched(*a, *b, 0.5f, byVelocity);
    const float expected[] = {0.0111f, 0.1353f, 0.6065f, 0.1353f, 0.6065f,
                              0.1353f, 0.1353f, 0.1353f, 0.0111f};
    for (int i = 0; i < std::ssize(expected); ++i)
        EXPECT_NEAR(matched.at(ChSmoke, {5 + i, 1, 1}), expected[i], 1e-3f) << i;
}

TEST(GridBlend, VelocityModeFindsTheShiftOfARamp) {
    const Frame a = blobFrame(0, 2), b = blobFrame(0, 2);
    test::setChannel(*a, ChFuel, [](const Vector& p) { return p.x; });
    test::setChannel(*b, ChFuel, [](const Vector& p) { return p.x - 3; });
    test::setChannel(*a, ChT, test::uniform(1.0f));
    test::setChannel(*b, ChT, test::uniform(5.0f));
    Blended blended(*a, *b, 0.5f, byVelocity);
    // The ramp moves 3 cells between the frames, so halfway it has moved 1.5 and cell 10 reads 10
    // - 1.5 = 8.5. The mean (10 + 7) / 2 is the same, so it is the temperature below, 1 instead of
    // the mean 3, that tells this mode from interpolation.
    EXPECT_NEAR(blended.at(ChFuel, {10, 1, 1}), 8.5f, 1e-4f);
    EXPECT_FLOAT_EQ(blended.at(ChT, {10, 1, 1}), 1.0f) << "only the earlier frame is sampled";
}

TEST(GridBlend, TracingWeighsByTheSquareOfTAndCarriesTemperatureWithTheSmoke) {
    const Frame a = blobFrame(0, 2), b = blobFrame(0, 6);
    for (const auto& [frame, smoke] : {std::pair{a.get(), 1.0f}, {b.get(), 3.0f}}) {
        test::setChannel(*frame, ChSmoke, test::uniform(smoke));
        // The speed is zero on purpose: the blend has to derive it from the blended velocity, not
        // mix the stored values.
        test::setChannel(*frame, ChSpeed, test::uniform(0.0f));
        test::setChannel(*frame, ChFuel, [](const Vector& p) { return p.x; });
        test::setChannel(*frame, ChT, [](const Vector& p) { return p.x; });
    }
    // The travel is 0.75 * 2 + 0.25 * 6 = 3 cells, so cell 10 reads the frames at 8.5 and 11.5.
    const Vec3i cell{10, 1, 1};
    const test::LogCapture log;
    // The later frame weighs t * t = 0.25 and the earlier one 0.75. Cell 10 looks half the travel
    // of 3 cells back in one frame and half of it ahead in the other. Without origin channels the
    // travel is not corrected, hence the message.
    Blended traced(*a, *b, 0.5f, byTracing);
    EXPECT_TRUE(
        log.contains("could not expand the Grid Advection Origin channel, blend quality may suffer!\n"));
    EXPECT_FLOAT_EQ(traced.at(ChVelX, cell), 3 * framesPerSecond);
    EXPECT_FLOAT_EQ(traced.at(ChSpeed, cell), 3 * framesPerSecond);
    EXPECT_FLOAT_EQ(traced.at(ChSmoke, cell), 1.5f);
    EXPECT_FLOAT_EQ(traced.at(ChFuel, cell), 0.75f * 8.5f + 0.25f * 11.5f);
    // Half the travel back from cell 0 is -1.5, outside the earlier grid, so that frame adds
    // nothing and its weight is not shared out.
    EXPECT_FLOAT_EQ(traced.at(ChFuel, {0, 1, 1}), 0.25f * 1.5f) << "the trace leaves the earlier frame";

    // The fluid came from 8 cells away, twice the mean of 2 and 6, so the travel doubles: cells 7 and 13.
    test::setVectorChannels(*b, ChAdvOriginX, [](const Vector& p) {
        // Origins are fractions of the grid. The centre of cell p is p + 0.5, and 8 cells less in
        // x gives p.x - 7.5.
        return divEach(p + Vector(-7.5f, 0.5f, 0.5f), {24, 3, 3});
    });
    Blended stretched(*a, *b, 0.5f, byTracing);
    EXPECT_FLOAT_EQ(stretched.at(ChFuel, cell), 0.75f * 7 + 0.25f * 13);
    // Temperature is weighted by smoke as well: 0.75 * 1 and 0.25 * 3 are both 0.75, so the result
    // is the plain mean of 7 and 13, which is 10.
    EXPECT_FLOAT_EQ(stretched.at(ChT, cell), (0.75f * 7 + 0.75f * 13) / 1.5f);
}

TEST(GridBlend, TracingInterpolatesSlowCellsAndKeepsThoseOfOneFrameWhole) {
    const Frame a = blobFrame(0, 0.4f), b = blobFrame(0, 0.4f);
    test::setChannel(*a, ChFuel, test::uniform(2.0f));
    test::setChannel(*b, ChFuel, test::uniform(6.0f));
    // The offset makes b start one cell below a: cell 0 lies in b alone, cell 24 in a alone, and
    // cell 1 in both.
    b->transform.offset.x = 1;
    Blended traced(*a, *b, 0.25f, byTracing);
    EXPECT_EQ(traced.at(ChFuel, {0, 1, 1}), 6.0f);
    // Slow cells use the plain weights, 0.75 * 2 + 0.25 * 6 = 3. The squared weight of tracing,
    // 0.0625, would give 2.25.
    EXPECT_EQ(traced.at(ChFuel, {1, 1, 1}), 3.0f);
    EXPECT_EQ(traced.at(ChFuel, {24, 1, 1}), 2.0f);
}

TEST(GridBlend, WithoutAVelocityTheFlowModesInterpolate) {
    const Frame a =
        test::makeFrame(Vec3i(2), {{ChSmoke, test::uniform(1.0f)}, {ChFuel, test::uniform(1.0f)}});
    const Frame b = test::makeFrame(Vec3i(2), {{ChSmoke, test::uniform(3.0f)}});
    for (const BlendMode mode : {byVelocity, byTracing}) {
        const test::LogCapture log;
        Blended blended(*a, *b, 0.5f, mode);
        // The code reports the missing velocity although the frame is still blended; smoke is the
        // mean of 1 and 3, and fuel, which b lacks, is left out.
        EXPECT_EQ(blended.result.code, FrameLoadCode::missingVelocity);
        EXPECT_TRUE(
            log.contains("could not expand the Grid Velocity channel, falling back to Interpolation!\n"));
        EXPECT_EQ(blended.cells(ChSmoke), std::vector(8, 2.0f));
        EXPECT_FALSE(blended.frame.hasChannel(ChFuel) || blended.frame.getChannel(ChFuel).present);
    }
}

TEST(GridBlend, EveryModeIsTheSameOnManyThreadsAndOnHeldGrids) {
    const test::HeldGrids library;
    for (const BlendMode mode : {BlendMode{}, byVelocity, byTracing}) {
        const Frame a = randomFrame({7, 6, 5}, 1), b = randomFrame({6, 7, 5}, 2);
        b->transform.offset = {1, -1, 0};
        // This blend must run before the pool exists, as it is the reference for the other two.
        Blended alone(*a, *b, 0.4f, mode);

        const test::ThreadPool pool;
        Blended threaded(*a, *b, 0.4f, mode);
        // The frames are handed over after the threaded blend, so that one still reads the grids
        // as they were made.
        library.takeOver(*a);
        library.takeOver(*b);
        Blended held(*a, *b, 0.4f, mode);
        for (int channel = 0; channel < storedCount; ++channel)
            EXPECT_EQ(threaded.cells(channel), alone.cells(channel));
        // A search that rounds differently may end elsewhere, so only most cells need agree.
        const std::vector<float> expected = alone.cells(ChFuel), actual = held.cells(ChFuel);
        size_t differing = 0;
        // The negated comparison also counts a NaN as differing. The union has 8 * 8 * 5 = 320
        // cells, so velocity mode may differ in 32 of them and the other modes in none.
        for (size_t i = 0; i < expected.size(); ++i)
            differing += !(std::abs(actual[i] - expected[i]) < 1e-3f);
        EXPECT_LE(differing, mode == byVelocity ? expected.size() / 10 : 0);
    }
}

TEST(GridBlend, WildValuesIndexNothing) {
    const float wild[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -3e38f, 1e10f, 50.0f};
    test::Random random;
    const Frame frame = test::makeFrame(Vec3i(6));
    for (int channel = ChT; channel <= ChAdvOriginZ; ++channel)
        test::setChannel(*frame, channel, [&](const Vector&) { return wild[random.below(5)]; });
    // The same frame serves as both sides, so lookups in either one start from wild values. Just
    // the result code is compared, since the cells may hold NaN.
    for (const BlendMode mode : {byVelocity, byTracing})
        EXPECT_EQ(Blended(*frame, *frame, 0.5f, mode).result.code, FrameLoadCode::loaded);
}

TEST(GridBlend, RefusesFramesThatDoNotLineUp) {
    const Frame a = blobFrame(8, 0), b = blobFrame(8, 0);
    constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
    // A NaN offset is refused with the scale message. An offset of 3e9 is beyond the range of
    // int32_t, while -2000 on each axis is harmless alone but gives a union of 2024 * 2003 * 2003,
    // about 8.1e9 cells.
    const std::pair<Transform, const char*> cases[] = {
        {Transform::scaling(Vector(1.01f)), "Blending frames with different scale"},
        {Transform{}, "Blending frames with different scale"},
        {Transform::translation({0, notANumber, 0}), "Blending frames with different scale"},
        {Transform::translation({3e9f, 0, 0}), "Blending frames that cover too many cells"},
        {Transform::translation(Vector(-2000.0f)), "Blending frames that cover too many cells"},
    };
    for (const auto& [transform, message] : cases) {
        a->transform = transform;
        const Blended blended(*a, *b, 0.5f);
        EXPECT_EQ(blended.result.code, FrameLoadCode::blendFailed);
        EXPECT_STREQ(blended.result.message.ptr(), message);
    }
}

TEST(GridBlend, MergesTheHeaders) {
    const Frame a = blobFrame(8, 0), b = blobFrame(8, 0);
    a->frameNumber = a->headerBlock.sequenceNumber = 10;
    b->frameNumber = b->headerBlock.sequenceNumber = 17;
    b->headerBlock.frameTime = 4.0;
    b->headerBlock.secondTime = 8.0;
    b->headerBlock.blendedValue = 12.0;
    a->flags = {FrameFlag::maskFlag, FrameFlag::timedByFile};
    b->flags = {FrameFlag::headerOnly, FrameFlag::timedByFile};
    a->particleBounds = {Vector(0.0f), Vector(4.0f)};
    b->particleBounds = {Vector(4.0f), Vector(12.0f)};
    a->path = "a.tuv";
    b->path = "b.tuv";
    b->infoText = "later";

    Blended blended(*a, *b, 0.25f, headerOnlyBlend);
    const ZorvaneFrameData& frame = blended.frame;
    // 10 + 0.25 * 7 = 11.75 is cut to 11, while the sequence number is taken from the earlier
    // frame.
    EXPECT_EQ(frame.frameNumber, 11);
    EXPECT_EQ(frame.headerBlock.sequenceNumber, 10);
    EXPECT_EQ(
        std::tuple(frame.headerBlock.frameTime, frame.headerBlock.secondTime, frame.headerBlock.blendedValue),
        std::tuple(1.0, 2.0, 3.0));
    EXPECT_EQ(frame.frameTimeStep, 0.25f * a->frameTimeStep);
    EXPECT_EQ(frame.flags, Flags({FrameFlag::headerOnly, FrameFlag::timedByFile}));
    // Each corner is interpolated: 0.25 * 4 = 1 for the lower one and 0.75 * 4 + 0.25 * 12 = 6 for
    // the upper.
    EXPECT_EQ(frame.particleBounds, (Box{Vector(1.0f), Vector(6.0f)}));
    EXPECT_STREQ(frame.path.ptr(), "blend 0.25 of a.tuv + b.tuv");
    EXPECT_STREQ(frame.infoText.ptr(), "later");
    // The mask still lists the channels of a, although a header-only blend fills no cells.
    EXPECT_EQ(frame.channelMask, a->channelMask);
    EXPECT_TRUE(blended.cells(ChSmoke).empty());
}

} // namespace

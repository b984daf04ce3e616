/*
 * Checks the displacement of volumes from its parts up to the whole. First come the transform, the
 * filters of CosSpectrum and radialProfile, each against a direct formula; then
 * calcDisplacementLevels on small volumes with known surfaces. The coarse and middle levels are
 * baked into the channels, while the fine level leaves displacementOffsets, displacementDirections
 * and a flag for use at sampling time, so the tests look at one or the other. The last tests take
 * away memory or the surface and expect a level to drop out without harm to the rest.
 */
#include "tests/support/fires.h"
#include "tests/support/grid_values.h"
#include "tests/support/heap_faults.h"
#include "tests/support/log_capture.h"
#include "tests/support/near.h"
#include "tests/support/random.h"
#include "tests/support/thread_pool.h"
#include "volume/displace/cos_spectrum.h"
#include "volume/displace/radial_profile.h"

#include <complex>

namespace {

class Displacement : public testing::Test {
    // Made anew for each test and alive until it ends. The plain TEST cases in this file go
    // without it.
    test::ThreadPool pool;
};

test::ColorField constant(const Color& color) {
    return [color](const Vector&) { return color; };
}

/// Takes `values` to the spectrum and back, with `filter(CosSpectrum&)` in between.
template <typename Filter>
std::vector<float> filtered(const Vec3i& res, std::vector<float> values, Filter filter) {
    ZORUtils::CosSpectrum spectrum;
    // The lattice must exist before the forward transform, and the filter has to run between the
    // two transforms, while the spectrum holds the coefficients.
    EXPECT_TRUE(spectrum.allocateLattice(res));
    spectrum.forwardTransform3D([&](int64_t cell) { return values[cell]; });
    filter(spectrum);
    spectrum.inverseTransform3D([&](int64_t cell, float value) { values[cell] = value; });
    return values;
}

TEST(Fft, MatchesTheDirectSumInEveryLane) {
    test::Random random;
    for (const FftDirection direction : {FftDirection::forward, FftDirection::inverse}) {
        constexpr int size = 32;
        std::vector<ComplexLanes> input(size);
        for (ComplexLanes& entry : input) {
            std::ranges::generate(entry.re, [&] { return random.uniform(-1, 1); });
            std::ranges::generate(entry.im, [&] { return random.uniform(-1, 1); });
        }
        std::vector<ComplexLanes> output = input;
        fft(output, direction);
        for (int j = 0; j < size; ++j) {
            // Each output entry is compared in one lane only. As j runs on, the checks go round
            // all the lanes, and since each lane has its own random input, mixed lanes would show.
            const int lane = j % ComplexLanes::width;
            std::complex<double> sum;
            for (int k = 0; k < size; ++k) {
                // The enumerator's value serves as the sign of the exponent.
                sum += std::complex<double>(input[k].re[lane], input[k].im[lane]) *
                       std::polar(1.0, static_cast<int>(direction) * 2 * std::numbers::pi * j * k / size);
            }
            // The forward transform carries the whole factor 1 / size and the inverse none, so one
            // after the other gives the input back.
            if (direction == FftDirection::forward) sum /= size;
            EXPECT_LT(std::abs(sum - std::complex<double>(output[j].re[lane], output[j].im[lane])), 2e-5);
        }
    }
}

TEST_F(Displacement, TheSpectrumsRoundTripAveragesEachCellWithThoseBeforeIt) {
    test::Random random;
    // Sizes that are no power of two, sides of a single cell, and 65, just past a power of two.
    for (const Vec3i res : {Vec3i(4, 1, 1), Vec3i(5, 9, 3), Vec3i(1, 2, 65)}) {
        std::vector<float> values(static_cast<size_t>(res.cellCount()));
        std::ranges::generate(values, [&] { return random.uniform(); });
        const std::vector<float> back = filtered(res, values, [](auto&) {});
        forEachCell(res, 0, res.cellCount(), [&](int64_t index, const Vec3i& cell) {
            float mean = 0.0f;
            // The three bits of `corner` step back by 0 or 1 along x, y and z, and the clamp
            // repeats the first cell at the border. In the 4 x 1 x 1 grid, cell 2 becomes the mean
            // of cells 1 and 2, and cell 0 stays as it is.
            for (int corner = 0; corner < 8; ++corner)
                mean += values[res.indexOf(
                            maxEach(cell - Vec3i(corner & 1, corner >> 1 & 1, corner >> 2), Vec3i(0)))] /
                        8;
            ASSERT_NEAR(back[index], mean, 2e-5f) << cell.toVector();
        });
    }
}

TEST_F(Displacement, TheFiltersScaleAWaveByTheirGainAtItsFrequency) {
    const Vec3i res(2, 16, 4);
    std::vector<float> wave(static_cast<size_t>(res.cellCount()));
    forEachCell(res, 0, res.cellCount(), [&](int64_t index, const Vec3i& cell) {
        // The wave has 0.125 periods per cell, so two fit into the 16 rows. The half-cell shift
        // makes it a single term of a cosine series, which a filter can only scale and not bend.
        wave[index] = std::cos(2 * pi * 0.125f * (static_cast<float>(cell.y) + 0.5f));
    });
    // The round trip smooths by itself, so the filtered waves are compared with this one and not
    // with the input.
    const std::vector<float> plain = filtered(res, wave, [](auto&) {});
    const std::vector<float> wide =
        filtered(res, wave, [](auto& spectrum) { spectrum.applyLorentzian(2.0f); });
    const std::vector<float> narrow =
        filtered(res, wave, [](auto& spectrum) { spectrum.applyRadialProfile(); });
    for (size_t i = 0; i < wave.size(); ++i) {
        // The gain is c² / (f² + c²) with f = 0.125 and c = 1 / (2 pi * 2) for the width of 2,
        // which comes to about 0.288.
        ASSERT_NEAR(wide[i], plain[i] * 0.0063325744f / (0.015625f + 0.0063325744f), 1e-5f);
        ASSERT_NEAR(narrow[i], plain[i] * 0.563111f, 1e-5f);
    }

    // The profile falls with each step up to 215/512, about 0.42, and does not fall again after
    // it. As it ends in 0 at one half, it is nowhere above 0 on the samples in between.
    for (float row = 0; row < 256; ++row)
        EXPECT_EQ(radialProfile((row + 1) / 512) < radialProfile(row / 512), row < 215) << row;
    EXPECT_EQ(radialProfile(0.5f), 0.0f);
}

TEST_F(Displacement, FieldsPointFromNearASphereToItsSurfaceAndOutOfIt) {
    // The smoothing moves the fields by half a cell.
    const Vector center(11.0f), fieldCentre(11.5f);
    const test::ScalarField ball = test::blob(center, 12.0f);
    for (const bool fromMap : {false, true}) {
        test::Volume volume({24, 23, 22});
        volume.params.displ2d = DisplacementMode::alongSurfaceNormal;
        volume.params.surfLevel = 0.5f;
        volume.maps[TextureMap::fineDisplacement] = constant(Color(1.0f));
        // Both sources are given the same ball, and only the flag chooses; without it the map is
        // there but the bound channel has to be used.
        volume.maps[TextureMap::surface] = [&](const Vector& p) { return Color(ball(p)); };
        volume.flags.set(ShaderFlag::surfaceFromMap, fromMap);
        if (!fromMap) volume.bind(ChannelSlot::surface, ball);

        EXPECT_FALSE(volume.calcDisplacementLevels(false));
        ASSERT_TRUE(volume.flags.has(ShaderFlag::displacement));
        forEachCell(
            volume.resolution, 0, volume.resolution.cellCount(), [&](int64_t index, const Vec3i& cell) {
                const Vector away = cell.toVector() - fieldCentre;
                // Only cells 4 to 8 from the centre are checked, a shell on both sides of the
                // surface. Further in or out no direction is promised here.
                if (std::abs(length(away) - 6.0f) > 2.0f) return;
                // A cosine above 0.99 allows about 8 degrees between the direction and the true
                // normal.
                ASSERT_GT(dot(volume.displacementDirections[index], normalize(away)), 0.99f);
                // The offsets hold positions, not shifts: the nearest point of the surface, about
                // 5 cells from the centre.
                ASSERT_LT(length(volume.displacementOffsets[index] - (center + normalize(away) * 5.0f)),
                          1.0f);
            });
        ASSERT_EQ(volume.progressTexts.size(), 4u);
        // Levels count from 0, so the fine one is level 2, but passes count from 1.
        EXPECT_EQ(volume.progressTexts[3], "Calculating displacement (level 2), pass 4");
        EXPECT_EQ(volume.progressEnds, 1);
    }
}

TEST_F(Displacement, AVectorMapIsInverted) {
    test::Volume volume({12, 3, 3});
    volume.params.displ2d = DisplacementMode::vectorAtSurface;
    volume.params.displMul = 2.0f;
    volume.maps[TextureMap::fineDisplacement] = [](const Vector& p) {
        // The NAN in the last column must not turn up in any of the origins below.
        return Color(p.x == 11 ? NAN : 2.1f, 0.1f, 0);
    };
    EXPECT_FALSE(volume.calcDisplacementLevels(true));
    for (int x = 0; x < 12; ++x) {
        // Cells 2 and 3 borrow from cell 4, the first that anything lands in.
        const Vector cell = Vec3i(x, 1, 1).toVector();
        // The map pushes by 2 * (2.1, 0.1, 0) = (4.2, 0.2, 0), and the offsets say where a cell's
        // content comes from, so the push is subtracted. Cell 0 lands at 4.2, which makes cell 4
        // the first one reached. Cells 0 and 1 are too far from it to borrow and keep their own
        // place.
        const Vector origin = x < 2 ? cell : cell - Vector(4.2f, 0.2f, 0);
        EXPECT_TRUE(
            test::isNear(volume.displacementOffsets[volume.resolution.indexOf({x, 1, 1})], origin, 1e-5f));
    }
}

TEST_F(Displacement, BakingMovesTheChannelsInEveryMode) {
    // The surface faces +x, and both maps move it 1.5 cells that way.
    for (const auto& [mode, map] : {std::pair{DisplacementMode::alongGradient, Color(0.75f)},
                                    {DisplacementMode::alongSurfaceNormal, Color(0.75f)},
                                    {DisplacementMode::vectorAtSurface, Color(0.75f, 0, 0)},
                                    {DisplacementMode::vectorAtSample, Color(0.75f, 0, 0)}}) {
        // Values that are linear in x come through interpolation and smoothing exactly, apart from
        // the known shift.
        test::Volume volume({16, 8, 8}, [](const Vector& p) { return p.x; });
        volume.bind(ChannelSlot::surface, [](const Vector& p) { return -p.x; });
        // The scale must not be baked in: the check below finds 6 in the channel and not 60.
        volume.channelRemap[ChannelSlot::opacity].scale = 10.0f;
        volume.params.surfLevel = -7.5f;
        volume.params.displ2d = mode;
        volume.params.displMul = 2.0f;
        volume.maps[TextureMap::coarseDisplacement] = volume.maps[TextureMap::middleDisplacement] =
            constant(map);

        EXPECT_FALSE(volume.calcDisplacementLevels(false));
        // Two levels of 0.75 * 2 = 1.5 cells each bring the content of x = 6 to cell 9.
        EXPECT_NEAR(test::cellOf(volume.channels[ChannelSlot::opacity], {9, 4, 4}), 6.0f, 1e-3f)
            << static_cast<int>(mode);
        EXPECT_NEAR(test::cellOf(volume.channels[ChannelSlot::surface], {9, 4, 4}), -6.0f, 1e-3f);
        // With both levels baked and no fine map, nothing may be left to do at sampling time.
        EXPECT_FALSE(volume.flags.has(ShaderFlag::displacement));
        EXPECT_TRUE(volume.displacementOffsets.empty() && volume.displacementDirections.empty());
    }
}

/// What the levels leave behind them.
struct Displaced {
    std::vector<std::vector<float>> bakedSlots;
    std::vector<Vector> offsets, directions;
    bool atSample;

    // Compares floats exactly, which works because equal levels do the same arithmetic in the same
    // order.
    bool operator==(const Displaced&) const = default;
};

TEST(DisplacementLevels, OneWithoutMemoryIsLeftOutAndTheOthersGoOn) {
    const std::array levels = {TextureMap::coarseDisplacement, TextureMap::middleDisplacement,
                               TextureMap::fineDisplacement};
    const auto makeVolume = [&](DisplacementMode mode, std::span<const TextureMap> mapped) {
        auto volume = std::make_unique<test::Volume>(Vec3i{16, 8, 8}, [](const Vector& p) { return p.x; });
        volume->bind(ChannelSlot::surface, [](const Vector& p) { return -p.x; });
        volume->params.surfLevel = -7.5f;
        volume->params.displ2d = mode;
        // Each level moves the volume by its own amount, so that the results tell which ones ran.
        for (const TextureMap level : mapped)
            volume->maps[level] = constant(Color(0.5f * static_cast<float>(level) - 1.5f));
        return volume;
    };
    const auto displaced = [](test::Volume& volume) {
        EXPECT_FALSE(volume.calcDisplacementLevels(true));
        Displaced left{
            .bakedSlots = {},
            .offsets = {volume.displacementOffsets.begin(), volume.displacementOffsets.end()},
            .directions = {volume.displacementDirections.begin(), volume.displacementDirections.end()},
            .atSample = volume.flags.has(ShaderFlag::displacement)};
        for (int slot = 0; slot < remappedSlotCount; ++slot)
            left.bakedSlots.push_back(test::cellsOf(volume.channels[static_cast<ChannelSlot>(slot)]));
        return left;
    };

    const test::LogCapture log;
    for (const auto mode : {DisplacementMode::alongGradient, DisplacementMode::alongSurfaceNormal}) {
        SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(mode));
        const Displaced whole = displaced(*makeVolume(mode, levels));
        // A level that runs short must leave what the others make of the volume without its map.
        std::vector<Displaced> withoutOne;
        // Entry i is the result without levels[i], so a position found in this list also names the
        // level that is missing.
        for (const TextureMap left : levels) {
            std::vector<TextureMap> others;
            std::ranges::remove_copy(levels, std::back_inserter(others), left);
            withoutOne.push_back(displaced(*makeVolume(mode, others)));
        }

        std::array<bool, levels.size()> leftOut{};
        // Lets 0, 1, 2 and more allocations through before one is refused, until a run needs no
        // more than it was granted. A failure ends the loop too, as it might otherwise never get
        // there.
        for (int64_t granted = 0; !HasFailure(); ++granted) {
            SCOPED_TRACE(testing::Message() << "allocation " << granted << " refused");
            // Counted before the volume is made, so that the count must come back once the volume
            // is gone.
            const int64_t blocksBefore = standin::memory::liveBlocks();
            const size_t logged = log.text().size();
            auto volume = makeVolume(mode, levels);
            // Set only now, so that building the volume neither uses up the granted allocations
            // nor fails.
            const test::HeapFault fault(granted);
            const Displaced left = displaced(*volume);
            // Equals the size of the list when no result matches.
            const auto missing = std::ranges::find(withoutOne, left) - withoutOne.begin();
            if (log.text().find("[WARNING] Not enough memory for the displacement", logged) ==
                std::string::npos) {
                // Without a warning every level must have run, even if an allocation was refused
                // on the way.
                EXPECT_TRUE(left == whole);
            } else if (missing < std::ssize(withoutOne)) {
                leftOut[missing] = true;
            } else {
                ADD_FAILURE() << "more than one level is missing";
            }
            volume.reset();
            EXPECT_EQ(standin::memory::liveBlocks(), blocksBefore) << "blocks leaked";
            // The fault never struck, so a higher grant would only repeat this run.
            if (!fault.struck()) break;
        }
        // Guards against a loop that passes without testing anything. The fine level's entry is
        // not required.
        EXPECT_TRUE(leftOut[0] && leftOut[1]) << "each baked level met a shortage";
    }
}

TEST_F(Displacement, LevelsThatNeedASurfaceAreSkippedWithoutOne) {
    for (const auto mode : {DisplacementMode::alongGradient, DisplacementMode::alongSurfaceNormal}) {
        test::Volume volume(Vec3i(4), test::uniform(1.0f));
        // The gradient mode gets no surface channel at all; the normal mode gets one that is the
        // same everywhere and so has no slope to take a normal from.
        if (mode == DisplacementMode::alongSurfaceNormal)
            volume.bind(ChannelSlot::surface, test::uniform(0.0f));
        volume.params.displ2d = mode;
        volume.maps[TextureMap::coarseDisplacement] = volume.maps[TextureMap::fineDisplacement] =
            constant(Color(1.0f));
        const GridChannelProxy<float> smoke = volume.channels[ChannelSlot::opacity];

        EXPECT_FALSE(volume.calcDisplacementLevels(false));
        // The channel still uses the same memory, so the coarse level was not baked into a new
        // grid.
        EXPECT_EQ(volume.channels[ChannelSlot::opacity].data, smoke.data);
        // The flag is set although there are no offsets, so it does not by itself promise that the
        // arrays are filled.
        EXPECT_TRUE(volume.flags.has(ShaderFlag::displacement));
        EXPECT_TRUE(volume.displacementOffsets.empty());
    }
}

} // namespace

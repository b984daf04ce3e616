/*
 * Checks that the transparency map lets a ray march skip cells without changing the image, that it
 * marks no fewer cells than it could around a speck, and that it is built only for suitable
 * volumes. The image case renders first without a map, then builds one with markTransparentCells
 * and renders the same rays again. The last case calls buildTransparencyMap, which may decline the
 * volume.
 */
#include "tests/support/fires.h"
#include "tests/support/held_grids.h"
#include "tests/support/near.h"
#include "tests/support/random.h"
#include "tests/support/recording_progress.h"
#include "tests/support/thread_pool.h"
#include "volume/passes/transparent_cells.h"

namespace {

class TransparentCells : public testing::Test {
protected:
    test::ThreadPool pool;
    test::HeldGrids library;
};

int64_t countOpaqueCells(const TransparencyMap& map) {
    int64_t count = map.cellCount;
    // A set bit marks a transparent cell. Unused bits in the last word must be zero, or the count
    // comes out too low.
    for (const uint32_t word : map.bits) count -= std::popcount(word);
    return count;
}

std::vector<Color> render(VolumeShader& volume) {
    // Created anew in each call, so that two renders march the same 60 rays and can be compared
    // exactly.
    test::Random random;
    test::Lamp lamp;
    std::vector<Color> pixels;
    for (int i = 0; i < 60; ++i) {
        const Vector from(0.0f, random.uniform(0, 12), random.uniform(0, 12));
        const test::Composite seen = test::march(
            volume, {from, normalize(Vector(8, random.uniform(), random.uniform())), 0.0f, 30.0f}, lamp);
        pixels.insert(pixels.end(), {seen.color, seen.transparency});
    }
    return pixels;
}

TEST_F(TransparentCells, SkippingThemLeavesTheImageAsItIs) {
    for (int variant = 0; variant < 24; ++variant) {
        // The variant packs the settings: bit 0 for ramps, bit 1 for held grids, bit 2 for the
        // sampler, and variant / 8 for the three fire modes. Variant 13 = 8 + 4 + 1 means mode 1,
        // bSpline, own grids and ramps.
        const bool hasRamps = variant & 1, isHeld = variant & 2;
        test::Volume volume({30, 14, 14}, test::blob({7, 6, 6}, 4.0f));
        volume.params.sampler = variant & 4 ? SamplerKind::bSpline : SamplerKind::trilinear;
        volume.setFire(FireOpacityMode(variant / 8), test::blob({13, 6, 6}, 5.0f), {3, 2, 1});
        // Extinction is zero up to 0.3, so thin smoke counts as transparent too. The volume keeps
        // a bare pointer to this ramp, which must therefore live through both renders.
        const std::vector<float> smokeRamp =
            test::makeRamp([](float value) { return std::min(0.0f, 0.3f - value); });
        if (hasRamps) {
            volume.setFireExtinction(-1.0f);
            volume.opacityExtinctionTable = smokeRamp.data();
        } else {
            volume.emissionColorTable = nullptr;
            volume.bind(ChannelSlot::green, test::blob({13, 6, 6}, 5.0f));
        }
        // Done after the last bind, so that the channels bound above are replaced as well.
        for (GridChannelProxy<float>& channel : volume.channels) {
            if (isHeld && channel.present) channel = library.copyOf(channel);
        }

        // Must come before the map is built, as this is the image without skipping.
        const std::vector<Color> plain = render(volume);
        ASSERT_EQ(markTransparentCells(volume, 2), TransparencyMapResult::built);
        // Without this bound, a map that marked no cell would pass the image comparison. Here
        // fewer than 5880 / 3 = 1960 cells may stay opaque.
        EXPECT_LT(countOpaqueCells(volume.transparencyMap), volume.resolution.cellCount() / 3);
        EXPECT_TRUE(render(volume) == plain) << "variant " << variant;
    }
}

TEST_F(TransparentCells, ASpeckKeepsOnlyTheSamplersFootprint) {
    test::Volume volume(Vec3i(21), [](const Vector& p) { return p == Vector(9.0f) ? 1.0f : 0.0f; });
    // A trilinear sample reads 2 cells along each axis and a bSpline one 3, so the speck keeps 2^3
    // = 8 or 3^3 = 27 cells.
    for (const auto& [sampler, cells] : {std::pair{SamplerKind::trilinear, 8}, {SamplerKind::bSpline, 27}}) {
        volume.params.sampler = sampler;
        EXPECT_EQ(markTransparentCells(volume, 8), TransparencyMapResult::built);
        EXPECT_EQ(countOpaqueCells(volume.transparencyMap), cells);
    }
    // The offset gives even empty cells some opacity. The map from the previous round must then be
    // gone, not kept.
    volume.channelRemap[ChannelSlot::opacity].offset = 0.1f;
    EXPECT_EQ(markTransparentCells(volume, 8), TransparencyMapResult::nothingTransparent);
    EXPECT_FALSE(volume.transparencyMap.isPresent());
}

TEST_F(TransparentCells, OnlyLargeGridsThatTheirCellsDescribeGetAMap) {
    using Change = void (*)(VolumeShader&);
    // A pass that begins is stopped at once, so that it costs nothing.
    const auto begins = [](Change change) {
        test::RecordingProgress progress;
        progress.setAbort(1);
        test::Volume volume({1000, 1000, 5});
        volume.progressCallback = &progress;
        change(volume);
        return volume.buildTransparencyMap(1) == TransparencyMapResult::stopped;
    };
    // The unchanged volume has exactly 5,000,000 cells and does begin. Without this control, the
    // refusals below would prove nothing.
    EXPECT_TRUE(begins([](VolumeShader&) {}));
    for (const Change change :
         std::initializer_list<Change>{[](VolumeShader& v) {
                                           // One cell fewer than the volume that is accepted.
                                           v.setGridSize({4'999'999, 1, 1});
                                       },
                                       [](VolumeShader& v) {
                                           // 1,001,000,000 cells are too many, so the size is
                                           // limited from above as well.
                                           v.setGridSize({1000, 1000, 1001});
                                       },
                                       [](VolumeShader& v) { v.flags.set(ShaderFlag::atmospheric); },
                                       [](VolumeShader& v) { v.flags.set(ShaderFlag::displacement); },
                                       [](VolumeShader& v) { v.flags.set(ShaderFlag::opacityFromMap); },
                                       [](VolumeShader& v) { v.params.sampler = SamplerKind::nearest; },
                                       [](VolumeShader& v) { v.params.motionBlurOn = true; },
                                       [](VolumeShader& v) { v.params.optVolPass = 0; }})
        EXPECT_FALSE(begins(change));
}

} // namespace

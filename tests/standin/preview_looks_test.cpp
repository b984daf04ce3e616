// What the preview shows of a cache: the look that it chooses, and what the picture's alpha says.
#include "standin/preview/gallery/procedural_caches.h"
#include "tests/standin/preview_run.h"
#include "tests/support/staged_render.h"

using namespace test;

namespace {

/// A ball of dense smoke in the middle of a clear grid of 16 cells.
standin::TuvoFrame smokeBall() {
    standin::TuvoFrame frame(Vec3i(16));
    frame.addGrid(GridChannels::ChSmoke,
                  [](const Vector& p) { return length(p - Vector(8.0f)) < 3.5f ? 4.0f : 0.0f; });
    return frame;
}

/// Liquid below a surface at height 6, with a skin two cells thick: mostly empty or full.
standin::TuvoFrame pool() {
    standin::TuvoFrame frame(Vec3i(16));
    frame.addGrid(GridChannels::ChT,
                  [](const Vector& p) { return std::clamp(0.5f - (p.z - 6) / 2, 0.0f, 1.0f); });
    return frame;
}

/// Glows in the middle, and fades over many cells: few of them are at either end of its range of 0 to 1.
standin::TuvoFrame coolBall() {
    standin::TuvoFrame frame(Vec3i(16));
    frame.addGrid(GridChannels::ChT,
                  [](const Vector& p) { return std::max(0.0f, 1 - length(p - Vector(8.0f)) / 5); });
    return frame;
}

standin::TuvoFrame withViscosity(standin::TuvoFrame frame) {
    frame.addGrid(GridChannels::ChVisc, [](const Vector&) { return 0.2f; });
    return frame;
}

standin::TuvoFrame withLiquidParticles(standin::TuvoFrame frame) {
    frame.addSystem("Liquid")
        .setVectors(ParticleChannels::position, std::vector{Vector(8.0f)})
        .setScalars(ParticleChannels::size, std::vector{0.5f});
    return frame;
}

standin::TuvoFrame withSmoke(standin::TuvoFrame frame) {
    frame.addGrid(GridChannels::ChSmoke, [](const Vector& p) { return p.z > 8 ? 0.5f : 0.0f; });
    return frame;
}

// The water mirrors and refracts a room, which fills the picture; fire and smoke leave it transparent.
TEST(PreviewLooks, ALiquidShowsAsWaterAndFireAsFire) {
    struct Case {
        const char* name;
        standin::TuvoFrame (*make)();
        const char* settings;
        bool isWater;
    };
    const Case cases[] = {
        {"pool", pool, "", true},
        {"pool as fire", pool, "--set rendMode=1", false},
        {"viscous", [] { return withViscosity(coolBall()); }, "", true},
        {"particles", [] { return withLiquidParticles(coolBall()); }, "", true},
        {"smoky", [] { return withSmoke(pool()); }, "", false},
        {"cool fire", coolBall, "", false},
        {"flames", standin::makeFlames, "", false},
        {"plume", [] { return standin::makePlume(96); }, "", false},
        {"mushroom", standin::makeMushroom, "", false},
    };
    for (const auto& [name, make, settings, isWater] : cases) {
        SCOPED_TRACE(name);
        const Outcome outcome = runPreview(inQuotes(writeCache(make())) + " " + settings);
        ASSERT_TRUE(outcome.succeeded) << outcome.errors;
        EXPECT_EQ(outcome.picture.pixels[0][3], isWater ? 255 : 0);
        if (isWater) {
            const auto [red, green, blue, alpha] = outcome.picture.middle();
            EXPECT_GT(blue, red);
        }
    }
}

TEST(PreviewLooks, AnIsosurfaceThatShowsNothingIsToldTheSettingsThatWouldShowIt) {
    expectPreviewRefuses(inQuotes(writeCache(coolBall())) + " --set rendMode=3",
                         "; an isosurface shows where the channel that sarg names passes surflevel, as with "
                         "--set sarg=1 --set surflevel=0.5\n");
    expectPreviewRefuses(inQuotes(writeCache(pool(), 1)) + " --frame 1 --set surflevel=2",
                         "nothing in the cache shows with these settings; the liquid ranges from 0 to 1; "
                         "an isosurface shows where the channel that sarg names passes surflevel, as with "
                         "--set sarg=1 --set surflevel=0.5\n");
}

// Haze shows only as it bends what lies behind it. Before nothing, it would be a box of black.
TEST(PreviewLooks, HeatHazeIsSetBeforeABackdrop) {
    const Outcome haze = runPreview(inQuotes(writeCache(smokeBall())) + " --set rendMode=2");
    ASSERT_TRUE(haze.succeeded) << haze.errors;
    const auto isBlack = [](const Picture::Rgba& pixel) { return pixel[0] + pixel[1] + pixel[2] < 30; };
    EXPECT_EQ(std::ranges::count_if(haze.picture.pixels, isBlack), 0);
    EXPECT_EQ(haze.picture.pixels[0][3], 255);
}

uint8_t mostAlpha(const Picture& picture) {
    uint8_t most = 0;
    for (const Picture::Rgba& pixel : picture.pixels) most = std::max(most, pixel[3]);
    return most;
}

TEST(PreviewLooks, ParticlesWithoutSizesShowAtThePicturesScale) {
    // A few dozen points, as a cache may hold where the simulator stored no sizes.
    std::vector<Vector> positions;
    for (int particle = 0; particle < 36; ++particle)
        positions.emplace_back(particle % 6 * 3, particle / 6 * 3, particle % 5);
    standin::TuvoFrame frame;
    frame.addSystem("Foam").setVectors(ParticleChannels::position, positions);
    const std::string cache = inQuotes(writeCache(frame));
    for (const char* size : {"24x18", "160x120"}) {
        SCOPED_TRACE(size);
        const Outcome outcome = runPreview(cache + " --size " + size);
        ASSERT_TRUE(outcome.succeeded) << outcome.errors;
        EXPECT_GT(mostAlpha(outcome.picture), 128);
    }
}

TEST(PreviewLooks, APictureTooFaintToSeeIsToldAsNothingShowing) {
    standin::TuvoFrame frame(Vec3i(16));
    frame.addGrid(GridChannels::ChSmoke, [](const Vector&) { return 1.0f; });
    const std::string cache = inQuotes(writeCache(frame));
    ASSERT_TRUE(runPreview(cache + " --set smoketransp=0.99").succeeded);
    expectPreviewRefuses(cache + " --set smoketransp=0.998",
                         "nothing in the cache shows with these settings; the smoke ranges from 1 to 1\n");
}

/// The mean level of the colours of row `y`.
double rowLevel(const Picture& picture, int y) {
    double sum = 0;
    for (int x = 0; x < picture.width; ++x) {
        for (int channel = 0; channel < 3; ++channel) sum += picture.at(x, y)[channel];
    }
    return sum / (3.0 * picture.width);
}

// A taller picture than the scene's own sees above its horizon, where the set must still go on.
TEST(PreviewLooks, ATallViewOfTheLiquidSeesNoEdgeOfItsSet) {
    const Outcome tall = runPreview("--scene liquid --size 24x72");
    ASSERT_TRUE(tall.succeeded) << tall.errors;
    for (int y = 0; y + 1 < tall.picture.height / 3; ++y) {
        SCOPED_TRACE(y);
        EXPECT_LT(std::abs(rowLevel(tall.picture, y + 1) - rowLevel(tall.picture, y)), 30.0);
    }
}

} // namespace

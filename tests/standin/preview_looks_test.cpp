// What the preview shows of a cache: the look that it chooses, and what the picture's alpha says.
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

int opaquePixels(const Picture& picture) {
    return static_cast<int>(
        std::ranges::count_if(picture.pixels, [](const auto& pixel) { return pixel[3] == 255; }));
}

TEST(PreviewLooks, HeatHazeKeepsTheBackgroundTransparent) {
    const std::string cache = inQuotes(writeCache(smokeBall()));
    const Outcome plain = runPreview(cache);
    const Outcome haze = runPreview(cache + " --set rendMode=2");
    ASSERT_TRUE(plain.succeeded && haze.succeeded) << plain.errors << haze.errors;
    // The grid's box fills most of the picture, and the ball a small part of it.
    EXPECT_EQ(haze.picture.pixels[0][3], 0);
    EXPECT_GT(haze.picture.middle()[3], 128);
    EXPECT_LE(opaquePixels(haze.picture), opaquePixels(plain.picture) + 4);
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

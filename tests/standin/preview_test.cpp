#include "standin/preview/gallery/particle_caches.h"
#include "tests/standin/preview_run.h"
#include "tests/support/staged_render.h"

using namespace test;

namespace {

standin::TuvoFrame smokeCube() {
    standin::TuvoFrame frame = burningCube();
    frame.grids.erase(GridChannels::ChT);
    return frame;
}

TEST(Preview, FramesSmokeOnAClearBackgroundAndObeysItsOptions) {
    const std::string cache = inQuotes(writeCache(smokeCube(), 7)) + " --frame 7";
    const Outcome plain = runPreview(cache + " --threads 1");
    ASSERT_TRUE(plain.succeeded) << plain.errors;
    EXPECT_EQ(plain.errors, "");
    EXPECT_EQ(std::pair(plain.picture.width, plain.picture.height), std::pair(24, 18));
    EXPECT_EQ(plain.picture.pixels[0][3], 0);
    EXPECT_GT(plain.picture.middle()[3], 250);
    EXPECT_GT(plain.picture.middle()[0], 60);
    EXPECT_EQ(runPreview(cache + " --threads 3").picture.pixels, plain.picture.pixels);

    // The camera looks a little askew, through some 17 cells.
    const Picture::Rgba green =
        runPreview(cache + " --set smoketransp=0.95 --set simple_color=0,0.5,0").picture.middle();
    EXPECT_NEAR(green[3], 255 * (1 - std::pow(0.95, 17)), 6);
    EXPECT_EQ(green[0] + green[2], 0);
    EXPECT_GT(green[1], 60);
}

TEST(Preview, ShowsHeatAsFire) {
    standin::TuvoFrame frame(Vec3i(16));
    frame.addGrid(GridChannels::ChT,
                  [](const Vector& p) { return std::max(300.0f, 2000 - 250 * length(p - Vector(8.0f))); });
    const Outcome fire = runPreview(inQuotes(writeCache(frame)));
    ASSERT_TRUE(fire.succeeded) << fire.errors;
    const auto [red, green, blue, alpha] = fire.picture.middle();
    EXPECT_GT(alpha, 128);
    EXPECT_GT(red, 200);
    EXPECT_TRUE(red >= green && green > blue);
}

/// The share of the pixels in columns [`from`, `to`) that show something.
float coverage(const Picture& picture, int from, int to) {
    int shown = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = from; x < to; ++x) shown += picture.at(x, y)[3] > 0 ? 1 : 0;
    }
    return static_cast<float>(shown) / static_cast<float>((to - from) * picture.height);
}

TEST(Preview, ShowsTheGallerysParticleCaches) {
    // Bubbles are set in the sea, which they mirror and refract.
    const std::tuple<const char*, standin::TuvoFrame (*)(), bool> caches[] = {
        {"bubbles", standin::makeBubbleStreams, true},
        {"fog_bank", standin::makeFogBank, false},
        {"fountain", standin::makeFountain, false},
        {"suds", standin::makeSuds, false},
    };
    for (const auto& [name, make, isInTheSea] : caches) {
        SCOPED_TRACE(name);
        const std::string cache = scratchPath(std::string(name) + ".tuv");
        make().write(cache);
        const Outcome outcome = runPreview(inQuotes(cache));
        ASSERT_TRUE(outcome.succeeded) << outcome.errors;
        EXPECT_EQ(outcome.errors, "");
        const Picture& picture = outcome.picture;
        EXPECT_EQ(picture.pixels[0][3], isInTheSea ? 255 : 0);
        if (!isInTheSea) {
            EXPECT_GT(coverage(picture, 0, picture.width), 0.1f);
        }
    }
}

TEST(Preview, ShowsAGridAndTheParticlesBesideIt) {
    // The smoke fills its 16 cells, and a heap of foam lies beyond them.
    standin::TuvoFrame frame = smokeCube();
    std::vector<Vector> foam;
    for (int bubble = 0; bubble < 64; ++bubble)
        foam.emplace_back(30 + bubble % 4 * 4, 2 + bubble / 4 % 4 * 4, 2 + bubble / 16 * 4);
    frame.addSystem("Foam")
        .setVectors(ParticleChannels::position, foam)
        .setScalars(ParticleChannels::size, std::vector(foam.size(), 2.5f));
    const Outcome outcome = runPreview(inQuotes(writeCache(frame)));
    ASSERT_TRUE(outcome.succeeded) << outcome.errors;
    const Picture& picture = outcome.picture;
    const int quarter = picture.width / 4;
    EXPECT_GT(coverage(picture, 0, quarter), 0.2f);
    EXPECT_EQ(coverage(picture, 2 * quarter - 1, 2 * quarter + 1), 0.0f);
    EXPECT_GT(coverage(picture, 3 * quarter, picture.width), 0.2f);
}

TEST(Preview, RendersABuiltInSceneAndListsItInItsHelp) {
    const Outcome scene = runPreview("--scene instances");
    ASSERT_TRUE(scene.succeeded) << scene.errors;
    EXPECT_EQ(scene.picture.pixels[0][3], 255);
    EXPECT_NE(runPreview("--scene instances --set smoketransp=1").picture.pixels, scene.picture.pixels);

    const Outcome help = runPreview("--scene instances --help");
    EXPECT_TRUE(help.succeeded);
    EXPECT_NE(help.output.find("\n  instances "), std::string::npos) << help.output;
    EXPECT_TRUE(help.picture.pixels.empty());
}

TEST(Preview, FailsWithOneLineAndNoPicture) {
    const auto file = [](const char* name, const std::string& bytes) {
        writeFile(scratchPath(name), bytes);
        return inQuotes(scratchPath(name));
    };
    const std::string whole = smokeCube().encode();
    const std::string good = file("good.tuv", whole);
    const std::pair<std::string, const char*> cases[] = {
        {inQuotes(scratchPath("absent_##.tuv")) + " --frame 3", "absent_03.tuv: there is no such file"},
        {file("cut.tuv", whole.substr(0, 1000)), "cut.tuv: the file is incomplete"},
        {file("broken.tuv", standin::TuvoFrame(Vec3i(-1)).encode()), "broken.tuv: the file is damaged"},
        {file("notes.txt", "smoke"), "notes.txt: it is no .tuv or .vdb file"},
        {file("junk.vdb", "smoke"), "cannot read "},
        {file("clear.tuv", standin::TuvoFrame(Vec3i(4)).encode()), "nothing in the cache shows"},
        {good + " --out " + inQuotes(scratchPath("no/folder.png")), "cannot write "},
        {good + " --set smoke=1", "no parameter \"smoke\""},
        {good + " --set rendstep=fine", "rendstep needs a number"},
        {good + " --size 64", "the height needs a number"},
        {good + " --threads 0", "--threads must lie from 1"},
        {good + " --frame", "--frame needs a value"},
        {good + " --fast", "no option \"--fast\""},
        {good + " --scene fire", "not both"},
        {"--scene steam", "no scene \"steam\""},
    };
    for (const auto& [arguments, complaint] : cases) expectPreviewRefuses(arguments, complaint);
}

} // namespace

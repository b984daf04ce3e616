#include "tests/standin/preview_run.h"
#include "tests/support/staged_render.h"

#include <filesystem>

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

TEST(Preview, PutsTheScenesAndTheirCachesInTheGalleryFolderThatItIsGiven) {
    const std::filesystem::path gallery = scratchPath("another gallery");
    std::filesystem::remove_all(gallery);
    const Outcome scene = runPreviewWithoutOut("--scene instances --gallery " + inQuotes(gallery.string()),
                                               (gallery / "instances.png").string());
    ASSERT_TRUE(scene.succeeded) << scene.errors;
    EXPECT_EQ(std::pair(scene.picture.width, scene.picture.height), std::pair(24, 18));
    EXPECT_FALSE(std::filesystem::is_empty(gallery / "caches"));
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

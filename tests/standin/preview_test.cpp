/*
 * Drives the preview program from outside: a test writes a cache to a scratch file or names a
 * built-in scene, runs the program through a shell, and judges the picture, the printed text and
 * the log. Runs through runPreview share one set of scratch files. They are deleted before a run
 * and read into its Outcome after it, so an earlier Outcome stays good for comparison while a
 * later run replaces the files. A cache must be written before the run that reads it, and two
 * caches of one test need different frame numbers or file names to exist side by side.
 */
#include "standin/preview/gallery/particle_caches.h"
#include "tests/standin/preview_run.h"
#include "tests/support/staged_render.h"

#include <gtest/gtest-spi.h>

#include <filesystem>
#include <optional>

using namespace test;

namespace {

// Takes the burning cube and drops its temperature grid, so that nothing is left to show as fire.
// Tests that count notes or muted messages rely on this.
standin::TuvoFrame smokeCube() {
    standin::TuvoFrame frame = burningCube();
    frame.grids.erase(GridChannels::ChT);
    return frame;
}

TEST(Preview, FramesSmokeOnAClearBackgroundAndObeysItsOptions) {
    // The 7 goes into the file's name, and --frame 7 picks that file from the pattern. The
    // complaint about the missing grid further down shows the full name, which ends in _7.tuv.
    const std::string cache = inQuotes(writeCache(smokeCube(), 7)) + " --frame 7";
    const Outcome plain = runPreview(cache + " --threads 1");
    ASSERT_TRUE(plain.succeeded) << plain.errors;
    EXPECT_EQ(plain.errors, "");
    // This is the size that runPreview asks for when the arguments hold no --size.
    EXPECT_EQ(std::pair(plain.picture.width, plain.picture.height), std::pair(24, 18));
    // Index 0 is a corner and channel 3 is alpha: nothing lies behind the smoke there, so the
    // pixel must be fully transparent, while the middle must be nearly opaque.
    EXPECT_EQ(plain.picture.pixels[0][3], 0);
    EXPECT_GT(plain.picture.middle()[3], 250);
    EXPECT_GT(plain.picture.middle()[0], 60);
    // The pixels are compared exactly, not nearly: how the work is split among threads must not
    // change a single byte.
    EXPECT_EQ(runPreview(cache + " --threads 3").picture.pixels, plain.picture.pixels);
    // Naming the smoke's grid by hand must give what the preview finds without a mapping.
    EXPECT_EQ(runPreview(cache + " --mapping \"2,Smoke_zor;\"").picture.pixels, plain.picture.pixels);
    // The file holds no temperature, and the rest renders.
    const Outcome unheld = runPreview(cache + " --mapping \"2,Smoke_zor;1,Temperature_zor;\"");
    // A mapped grid that the file lacks is worth a note but is no failure, so the picture must
    // match the plain one byte for byte.
    EXPECT_EQ(unheld.picture.pixels, plain.picture.pixels);
    EXPECT_EQ(unheld.errors,
              "preview: " + scratchPath("FramesSmokeOnAClearBackgroundAndObeysItsOptions_7.tuv") +
                  " holds no grid named \"Temperature_zor\", which the mapping names\n");

    // The camera looks a little askew, through some 17 cells.
    const Picture::Rgba green =
        runPreview(cache + " --set smoketransp=0.95 --set simple_color=0,0.5,0").picture.middle();
    // Each cell lets 0.95 of the light through, so 17 cells leave 0.95^17, about 0.418, and alpha
    // is 255 * 0.582, about 148. The tolerance of 6 takes in 143 to 154, since the slanted ray
    // does not cross a whole number of cells.
    EXPECT_NEAR(green[3], 255 * (1 - std::pow(0.95, 17)), 6);
    // The bytes are added as ints, so the sum cannot wrap round to 0: it is 0 only if red and blue
    // both are.
    EXPECT_EQ(green[0] + green[2], 0);
    EXPECT_GT(green[1], 60);
}

/// Glows in the middle.
standin::TuvoFrame hotBall() {
    standin::TuvoFrame frame(Vec3i(16));
    // The heat is 2000 at the centre and falls by 250 a cell, until the floor of 300 takes over
    // 6.8 cells out. There is no smoke grid, so what shows must come from the heat.
    frame.addGrid(GridChannels::ChT,
                  [](const Vector& p) { return std::max(300.0f, 2000 - 250 * length(p - Vector(8.0f))); });
    return frame;
}

TEST(Preview, ShowsHeatAsFire) {
    const Outcome fire = runPreview(inQuotes(writeCache(hotBall())));
    ASSERT_TRUE(fire.succeeded) << fire.errors;
    const auto [red, green, blue, alpha] = fire.picture.middle();
    EXPECT_GT(alpha, 128);
    EXPECT_GT(red, 200);
    // Red may equal green, since both can reach 255 in the hottest part. Green must still beat
    // blue, which rules out white and grey.
    EXPECT_TRUE(red >= green && green > blue);
}

/// The share of the pixels in columns [`from`, `to`) that show something.
float coverage(const Picture& picture, int from, int to) {
    // Needs `from` < `to`, as an empty range would divide by 0, and `to` no greater than the
    // width: Picture::at computes y * width + x, so a column past the end would read the next row
    // instead of throwing.
    int shown = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = from; x < to; ++x) shown += picture.at(x, y)[3] > 0 ? 1 : 0;
    }
    // In a picture of 24 x 18, the columns 0 to 5 hold 6 * 18 = 108 pixels, so a share above 0.2
    // takes 22 of them.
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
    // The table holds functions rather than frames, so a cache is built only when its turn comes.
    for (const auto& [name, make, isInTheSea] : caches) {
        SCOPED_TRACE(name);
        const std::string cache = scratchPath(std::string(name) + ".tuv");
        make().write(cache);
        const Outcome outcome = runPreview(inQuotes(cache));
        ASSERT_TRUE(outcome.succeeded) << outcome.errors;
        EXPECT_EQ(outcome.errors, "");
        const Picture& picture = outcome.picture;
        // The corner tells the two kinds apart: the sea fills the background and makes it opaque,
        // while the other caches leave it clear.
        EXPECT_EQ(picture.pixels[0][3], isInTheSea ? 255 : 0);
        // Coverage says nothing about the bubbles, because the opaque sea counts as shown. For the
        // others, more than 0.1 of 432 pixels means at least 44.
        if (!isInTheSea) {
            EXPECT_GT(coverage(picture, 0, picture.width), 0.1f);
        }
    }
}

TEST(Preview, ShowsAGridAndTheParticlesBesideIt) {
    // The smoke fills its 16 cells, and a heap of foam lies beyond them.
    standin::TuvoFrame frame = smokeCube();
    std::vector<Vector> foam;
    // Counts through a lattice of 4 x 4 x 4 with a spacing of 4, x fastest. Bubble 27 has the
    // steps 3, 2 and 1, which puts it at (42, 10, 6). The foam's centres thus span 30 to 42 in x,
    // well clear of the smoke.
    for (int bubble = 0; bubble < 64; ++bubble)
        foam.emplace_back(30 + bubble % 4 * 4, 2 + bubble / 4 % 4 * 4, 2 + bubble / 16 * 4);
    // Positions and sizes are lists that run in parallel, so the sizes are made as long as `foam`.
    frame.addSystem("Foam")
        .setVectors(ParticleChannels::position, foam)
        .setScalars(ParticleChannels::size, std::vector(foam.size(), 2.5f));
    const Outcome outcome = runPreview(inQuotes(writeCache(frame)));
    ASSERT_TRUE(outcome.succeeded) << outcome.errors;
    const Picture& picture = outcome.picture;
    // With a width of 24 a quarter is 6 columns: the smoke must show in columns 0 to 5 and the
    // foam in 18 to 23.
    const int quarter = picture.width / 4;
    EXPECT_GT(coverage(picture, 0, quarter), 0.2f);
    // These are the two middle columns, 11 and 12. They must be wholly clear, which shows that the
    // smoke and the foam are drawn apart, in their own places, and not as one mass.
    EXPECT_EQ(coverage(picture, 2 * quarter - 1, 2 * quarter + 1), 0.0f);
    EXPECT_GT(coverage(picture, 3 * quarter, picture.width), 0.2f);
}

/// 64 particles in a cube 12 units across, from `corner` on.
void addFoam(standin::TuvoFrame& frame, const Vector& corner) {
    // Fills a lattice of 4 x 4 x 4 at a spacing of 4, so the last particle lies at `corner` + (12,
    // 12, 12). The frame changes in memory only, and the caller has to write it afterwards.
    std::vector<Vector> foam;
    for (int bubble = 0; bubble < 64; ++bubble)
        foam.push_back(corner + Vector(bubble % 4 * 4, bubble / 4 % 4 * 4, bubble / 16 * 4));
    frame.addSystem("Foam")
        .setVectors(ParticleChannels::position, foam)
        .setScalars(ParticleChannels::size, std::vector(foam.size(), 2.5f));
}

TEST(Preview, FramesWhatShowsOfTheGridBesideTheParticles) {
    // Heat alone shows, as fire.
    standin::TuvoFrame hot = hotBall();
    // The foam starts at x = 30, outside the 16 cells of the hot grid. A picture framed around the
    // foam alone would miss the fire.
    addFoam(hot, {30, 2, 2});
    const Outcome fire = runPreview(inQuotes(writeCache(hot)));
    ASSERT_TRUE(fire.succeeded) << fire.errors;
    // Looks for one strongly orange pixel anywhere, as the fire's place in the frame is not fixed.
    // Red must exceed blue by more than 100, so bright grey foam cannot pass for fire. The sum is
    // an int and does not wrap at 255.
    EXPECT_TRUE(std::ranges::any_of(fire.picture.pixels, [](const Picture::Rgba& pixel) {
        return pixel[3] > 128 && pixel[0] > 200 && pixel[0] > pixel[2] + 100;
    }));

    // A cache of particles alone has one empty cell, far from them here, which the picture leaves out.
    standin::TuvoFrame far;
    addFoam(far, Vector(200.0f));
    const Outcome foam = runPreview(inQuotes(writeCache(far, 1)) + " --frame 1");
    ASSERT_TRUE(foam.succeeded) << foam.errors;
    // If the picture also took in the empty cell, a heap 12 units across would lie some 200 away
    // from it on each axis and shrink to a small part of the frame. Filling over 0.3 of 432
    // pixels, at least 130, shows that it does not.
    EXPECT_GT(coverage(foam.picture, 0, foam.picture.width), 0.3f);
}

TEST(Preview, APictureOfOnePixelIsTheMeanOfWhatItCovers) {
    // A ball of smoke far smaller than its grid, which the picture frames.
    standin::TuvoFrame frame(Vec3i(16));
    // The ball is 5 cells across in a grid of 16, with thick smoke inside and none outside, so its
    // edge is sharp and a single sample per pixel would judge it badly.
    frame.addGrid(GridChannels::ChSmoke,
                  [](const Vector& p) { return length(p - Vector(8.0f)) < 2.5f ? 4.0f : 0.0f; });
    const std::string cache = inQuotes(writeCache(frame));
    // Square like the 1 x 1 picture below, so that both frame the same view and their means can be
    // compared.
    const Outcome fine = runPreview(cache + " --size 24x24");
    ASSERT_TRUE(fine.succeeded) << fine.errors;
    // This local number hides the function of the same name for the rest of the test. It gathers
    // alpha and becomes the mean over the 576 pixels.
    double coverage = 0;
    for (const Picture::Rgba& pixel : fine.picture.pixels) coverage += pixel[3];
    coverage /= static_cast<double>(fine.picture.pixels.size());
    // The tolerance below is a share of this mean. Were the mean near 0, an empty picture of one
    // pixel would pass.
    ASSERT_GT(coverage, 5);

    const Outcome one = runPreview(cache + " --size 1x1");
    ASSERT_TRUE(one.succeeded) << one.errors;
    // In a picture of one pixel middle() is at(0, 0). With a mean of 40, for example, an alpha
    // from 34 to 46 passes.
    EXPECT_NEAR(one.picture.middle()[3], coverage, 0.15 * coverage);
}

TEST(Preview, SaysHowToShowFuelWithoutSmoke) {
    standin::TuvoFrame frame(Vec3i(16));
    // The cache holds fuel and neither smoke nor heat, so by default there is nothing to draw.
    frame.addGrid(GridChannels::ChFuel,
                  [](const Vector& p) { return length(p - Vector(8.0f)) < 6 ? 2.0f : 0.0f; });
    const std::string cache = inQuotes(writeCache(frame));
    // The line break at the end of the complaint pins the end of the line, so nothing may follow
    // the advice.
    expectPreviewRefuses(cache,
                         "nothing in the cache shows with these settings; its fuel shows as smoke with "
                         "--set targ=10\n");
    // Here the line break comes straight after "settings": once targ is given and still shows
    // nothing, the advice about targ=10 must be gone.
    expectPreviewRefuses(cache + " --set targ=2", "nothing in the cache shows with these settings\n");
    // Follows the advice that the first refusal gave, to prove that it works.
    const Outcome shown = runPreview(cache + " --set targ=10");
    ASSERT_TRUE(shown.succeeded) << shown.errors;
    EXPECT_GT(shown.picture.middle()[3], 128);
}

TEST(Preview, RendersABuiltInSceneAndListsItInItsHelp) {
    const Outcome scene = runPreview("--scene instances");
    ASSERT_TRUE(scene.succeeded) << scene.errors;
    // Unlike a cache of smoke, a built-in scene has an opaque corner.
    EXPECT_EQ(scene.picture.pixels[0][3], 255);
    // A --set must reach built-in scenes too. This compares for difference only, not for how the
    // smoke changes.
    EXPECT_NE(runPreview("--scene instances --set smoketransp=1").picture.pixels, scene.picture.pixels);

    // Help wins over the scene named beside it. The picture is empty because the run deleted the
    // earlier out.png and then rendered nothing.
    const Outcome help = runPreview("--scene instances --help");
    EXPECT_TRUE(help.succeeded);
    EXPECT_NE(help.output.find("\n  instances "), std::string::npos) << help.output;
    EXPECT_TRUE(help.picture.pixels.empty());
    // The parameters are listed under what they act on.
    const auto listedUnder = [&](const std::string& heading) {
        // Returns the one line after the heading, or nothing if the heading is missing. The search
        // starts with a line break and two spaces, so the heading matches only at the start of a
        // line.
        const size_t start = help.output.find("\n  " + heading);
        // Starting at `start` + 1 steps over the line break that was just matched, so this finds
        // the end of the heading's line. If the heading was not found the sum wraps to 0, which
        // does no harm as the result is then unused.
        const size_t names = help.output.find('\n', start + 1);
        return start == std::string::npos
                   ? ""
                   : help.output.substr(names, help.output.find('\n', names + 1) - names);
    };
    // The spaces on both sides make this match a whole name, not a part of a longer one.
    EXPECT_NE(listedUnder("motion blur,").find(" mbmult "), std::string::npos) << help.output;
    EXPECT_NE(listedUnder("smoke:").find(" simple_color* "), std::string::npos) << help.output;
}

TEST(Preview, RendersEveryNamedScene) {
    const std::string folder = scratchPath("scenes");
    std::filesystem::create_directories(folder);
    // Without --out the pictures go to build/gallery under the folder where the program starts, so
    // the run needs a folder of its own. Foam is named twice to show that it is reported once.
    const Outcome both = runPreviewIn(folder, "--size 24x18 --scene foam --scene instances --scene foam",
                                      folder + "/build/gallery/foam.png");
    ASSERT_TRUE(both.succeeded) << both.errors;
    EXPECT_EQ(timesFound(both.output, "foam.png"), 1) << both.output;
    EXPECT_FALSE(both.picture.pixels.empty());
    // An Outcome carries a single picture, here foam's, so the other is read straight from disk.
    EXPECT_FALSE(Picture(folder + "/build/gallery/instances.png").pixels.empty());
    // Each log holds only what its own picture logged. The smoke of the instances comes first.
    EXPECT_EQ(timesFound(both.log, "VolumeShader::setGridSize: "), 0) << both.log;
    // This also proves that the line searched for is one the library does write; otherwise the
    // count of 0 for foam would mean nothing.
    EXPECT_GT(
        timesFound(readTextFile(folder + "/build/gallery/instances.log"), "VolumeShader::setGridSize: "), 0);
}

// A scene is composed in a picture of 4:3. A wider one shows the same height, and a taller one the same
// width.
TEST(Preview, KeepsAScenesFramingAtAnyShape) {
    const Outcome composed = runPreview("--scene instances --size 32x24");
    const Outcome wide = runPreview("--scene instances --size 64x24");
    const Outcome tall = runPreview("--scene instances --size 32x48");
    // Must stop the test here: a failed run leaves a picture without pixels, on which at() throws
    // and the mean divides by 0.
    ASSERT_TRUE(composed.succeeded && wide.succeeded && tall.succeeded) << composed.errors << wide.errors;
    // The same rays, but for the sampling within each pixel.
    const auto difference = [&](const Picture& other, int dx, int dy) {
        // Lays the composed picture over the other one, shifted by `dx` and `dy`, and sums how far
        // the colours differ. Alpha is left out. The other picture must reach at least `dx`
        // columns and `dy` rows further.
        double sum = 0;
        for (int y = 0; y < composed.picture.height; ++y) {
            for (int x = 0; x < composed.picture.width; ++x) {
                for (int channel = 0; channel < 3; ++channel)
                    sum += std::abs(composed.picture.at(x, y)[channel] - other.at(x + dx, y + dy)[channel]);
            }
        }
        // The mean per colour value: 32 * 24 pixels with 3 channels make 2304 values, so a limit
        // of 2 allows a sum below 4608.
        return sum / (3.0 * composed.picture.pixels.size());
    };
    // The wide picture has 64 - 32 = 32 extra columns, 16 on each side, so pixel (0, 0) of the
    // composed one lies at (16, 0). The tall one has 24 extra rows, 12 of them above.
    EXPECT_LT(difference(wide.picture, 16, 0), 2.0);
    EXPECT_LT(difference(tall.picture, 0, 12), 2.0);
}

TEST(Preview, SaysWhichSettingsChangeNothing) {
    // The smoke and the fire are written under the same test's name, so their frame numbers, 4 and
    // 5, keep one from overwriting the other.
    const std::string smoke = inQuotes(writeCache(smokeCube(), 4)) + " --frame 4";
    // The same smoke under a plain name without a frame number, for the setting that acts only on
    // a pattern.
    writeFile(scratchPath("smoke.tuv"), smokeCube().encode());
    const std::string single = inQuotes(scratchPath("smoke.tuv"));
    const std::string fire = inQuotes(writeCache(hotBall(), 5)) + " --frame 5";
    standin::makeSuds().write(scratchPath("foam_alone.tuv"));
    const std::string foam = inQuotes(scratchPath("foam_alone.tuv"));
    // The settings render, with one line each for what they lack or for a value that they do not take.
    const std::pair<std::string, const char*> cases[] = {
        {smoke + " --set mbmult=20", "mbmult changes nothing here: it acts on motion blur"},
        {smoke + " --set displmul=5", "displmul changes nothing here: it needs a map in displ2"},
        {smoke + " --set volzdepth=1", "volzdepth changes nothing here: it writes the depth channel"},
        {smoke + " --set selfshadow=0",
         "selfshadow changes nothing here: it acts on the fire's lights, and nothing"},
        {fire + " --set al_enable=0 --set selfshadow=0",
         "selfshadow changes nothing here: it acts on the fire's "
         "lights, which need al_enable=1"},
        {single + " --set inpoffset=2", "inpoffset changes nothing here: it acts on a pattern"},
        {smoke + " --set rendMode=99",
         "rendMode takes 0 atmospheric, 1 primitive, 2 heat haze or 3 isosurface, "
         "not 99"},
        {smoke + " --set sampler=7", "sampler takes 0 nearest"},
        {smoke + " --set jitter=2", "jitter takes 0 for off or 1 for on"},
        {smoke + " --set rendstep=70.5", "rendstep takes whole numbers, and reads 70.5 as 70"},
        {smoke + " --set smoketransp=-5", "smoketransp takes 0 to 1, not -5\n"},
        {smoke + " --set simple_color=-1,50,0", "simple_color takes X,Y,Z from 0 to 1 each, not -1,50,0\n"},
        // A value that is not taken is named, and only so.
        {smoke + " --set mbgrid=2", "mbgrid takes 0 for off or 1 for on, not 2\n"},
        {smoke + " --set rendMode=3 --set sarg=2 --set surflevel=0.5 --set hhfactor=2",
         "hhfactor changes nothing here: it acts only on heat haze (rendMode=2)\n"},
        {foam + " --set smoketransp=0.5",
         "smoketransp changes nothing here: it acts on the grid, and only particles"},
        {foam + " --set rendMode=1",
         "rendMode changes nothing here: it acts on the grid, and only particles"},
        {foam + " --set al_enable=1",
         "al_enable changes nothing here: it acts on the grid, and only particles"},
        // The motion scene displaces its grid by a map, which makes a surface, and has no map for the fire.
        {"--scene motion --set surflevel=0.5", ""},
        {"--scene motion --set emult=2", "emult changes nothing here: it needs a map in etxt, which"},
        // The preview's look has jitter on, and smoke of this colour.
        {smoke + " --set jitter=1", "jitter changes nothing here: it is 1 already\n"},
        {smoke + " --set transpmode=0", "transpmode changes nothing here: it is 0 already\n"},
        {smoke + " --set simple_color=0.7,0.7,0.7",
         "simple_color changes nothing here: it is 0.7,0.7,0.7 already\n"},
        {smoke + " --set inpoffset=1 --set playat=1 --set smoketransp=0.5", ""},
        {fire + " --set selfshadow=0", ""},
    };
    // An empty `word` means that the run must print no note at all. The others give the beginning
    // of the note, and those that end in a line break give the whole of it.
    for (const auto& [arguments, word] : cases) {
        SCOPED_TRACE(arguments);
        const Outcome outcome = runPreview(arguments);
        EXPECT_TRUE(outcome.succeeded);
        EXPECT_FALSE(outcome.picture.pixels.empty());
        // The empty case needs its own branch: with nothing to look for, the test of the beginning
        // would still demand "preview: ".
        if (*word) {
            EXPECT_TRUE(outcome.errors.starts_with("preview: " + std::string(word))) << outcome.errors;
            // One line break means one note, even where the arguments change several settings.
            EXPECT_EQ(timesFound(outcome.errors, "\n"), 1) << outcome.errors;
        } else {
            EXPECT_EQ(outcome.errors, "");
        }
    }
}

TEST(Preview, NamesAValueThatItsParameterDoesNotTake) {
    // The note comes before the cache is read.
    const std::string absent = inQuotes(scratchPath("absent.tuv"));
    const std::pair<std::string, const char*> cases[] = {
        // The last of each choice, and one past it.
        {"animmode=2", ""},
        {"animmode=3", "animmode takes 0 linear"},
        {"rendMode=3", ""},
        {"rendMode=4", "rendMode takes 0 atmospheric"},
        {"sampler=2", ""},
        {"sampler=3", "sampler takes 0 nearest"},
        {"fire_opacity_mode=2", ""},
        {"fire_opacity_mode=3", "fire_opacity_mode takes 0 the smoke's"},
        {"noscatter=3", ""},
        {"noscatter=4", "noscatter takes 0 ray-traced"},
        {"al_decay=2", ""},
        {"al_decay=3", "al_decay takes 0 none"},
        {"selfshadow=2", ""},
        {"selfshadow=3", "selfshadow takes 0 none"},
        {"displ2d=3", ""},
        {"displ2d=4", "displ2d takes 0 along the gradient"},
        {"mod_et=2", ""},
        {"mod_et=3", "mod_et takes 0 none"},
        {"mod_et=-1", "mod_et takes 0 none"},
        // A step of 0 would not move along the ray.
        {"rendstep=1", ""},
        {"rendstep=0", "rendstep takes whole numbers from 1, not 0\n"},
        {"rendstep=-1", "rendstep takes whole numbers from 1, not -1\n"},
        {"rendshadstep=0.5", "rendshadstep takes whole numbers from 1, not 0.5\n"},
        {"smoketransp=1", ""},
        {"stoptransp=1.5", "stoptransp takes 0 to 1, not 1.5\n"},
        {"simple_color=0,1,0.5", ""},
        {"subred=0.999", ""},
        {"subred=5", "subred takes 0 to 0.999, not 5\n"},
        {"gridreduct=0.5", ""},
        {"gridreduct=0", "gridreduct takes numbers above 0, not 0\n"},
    };
    // The cache never exists, so every run fails without rendering, and the note is told apart by
    // the number of lines.
    for (const auto& [setting, note] : cases) {
        SCOPED_TRACE(setting);
        const Outcome outcome = runPreview(absent + " --set " + setting);
        EXPECT_FALSE(outcome.succeeded);
        const size_t lines = timesFound(outcome.errors, "\n");
        // The failure to read takes one line and a note adds another: "mod_et=2" gives 1,
        // "mod_et=3" gives 2.
        EXPECT_EQ(lines, *note ? 2 : 1) << outcome.errors;
        // Checks the first line only, which proves the order: a note has to stand ahead of the
        // complaint about the file.
        EXPECT_TRUE(
            outcome.errors.starts_with(*note ? "preview: " + std::string(note) : "preview: cannot read"))
            << outcome.errors;
    }
}

TEST(Preview, KeepsTheLibrarysLogBesideThePictureAndEndsByNamingIt) {
    // The library advises on the memory of every light cache and optimised grid, and on fire lights, as if
    // the node had many copies. For a node that is its own one copy the advice is muted, and logged so.
    const std::string smoke = inQuotes(writeCache(smokeCube(), 1)) + " --frame 1";
    // The number is how many messages must be muted: the light cache and the optimised grid make
    // 2, and the fire's lights add a third.
    const std::pair<std::string, int> caches[] = {{smoke, 2},
                                                  {inQuotes(writeCache(hotBall(), 2)) + " --frame 2", 3}};
    for (const auto& [cache, muted] : caches) {
        SCOPED_TRACE(cache);
        const Outcome outcome = runPreview(cache);
        EXPECT_TRUE(outcome.succeeded) << outcome.errors;
        EXPECT_EQ(timesFound(outcome.log, "VolumeShader::setGridSize: "), 2) << outcome.log;
        // The leading line break makes this count messages that start a line, not mentions within
        // one.
        EXPECT_EQ(timesFound(outcome.log, "\nMessage (Muted): "), muted) << outcome.log;
        EXPECT_EQ(timesFound(outcome.log, "[WARNING] "), 0) << outcome.log;
        // With no warning to report, the program must not point the user to its log.
        EXPECT_EQ(timesFound(outcome.output, ".log"), 0) << outcome.output;
    }
    // A built-in scene of one copy mutes it too.
    const Outcome single = runPreview("--scene smoke --size 24x18");
    EXPECT_EQ(timesFound(single.log, "\nMessage (Muted): "), 2) << single.log;
    EXPECT_EQ(timesFound(single.log, "[WARNING] "), 0) << single.log;
    // Many copies of a node keep it.
    const Outcome instances = runPreview("--scene instances");
    EXPECT_EQ(timesFound(instances.log, "[WARNING] Having 'Optimize Big Volumetric Grids' enabled"), 1)
        << instances.log;
    // The line break put in front of the output lets the last line match as a whole even when it
    // is the only one. The count covers all warnings, of which the line above checks one.
    EXPECT_TRUE(("\n" + instances.output).ends_with("\n" + previewLogPath() + ": 2 warnings\n"))
        << instances.output;

    // A render that fails says so last in its log, which may lie beside the picture of an earlier render.
    const Outcome clear = runPreview(inQuotes(writeCache(standin::TuvoFrame(Vec3i(4)), 3)) + " --frame 3");
    EXPECT_FALSE(clear.succeeded);
    EXPECT_TRUE(
        clear.log.ends_with("\npreview: this render failed and wrote no picture: nothing in the cache "
                            "shows with these settings\n"))
        << clear.log;

    // "smoke.png" gets "smoke.log", but ".png" has no extension to replace.
    const std::string folder = scratchPath("dotted");
    std::filesystem::create_directories(folder);
    // For a file named just ".png", replace_extension adds instead of replacing, so runPreviewIn
    // looks for ".png.log" in this folder.
    const Outcome dotted = runPreviewIn(folder, "--size 24x18 " + smoke + " --out .png", folder + "/.png");
    EXPECT_TRUE(dotted.succeeded) << dotted.errors;
    EXPECT_EQ(timesFound(dotted.log, "VolumeShader::setGridSize: "), 2) << dotted.log;

    // A folder in the log's place, which the preview cannot replace.
    std::filesystem::remove(previewLogPath());
    std::filesystem::create_directories(previewLogPath());
    // The file inside is what keeps the folder in place. On POSIX systems std::remove also deletes
    // an empty directory, and runPreviewIn calls it on the log's path before the run.
    writeFile(previewLogPath() + "/kept", "");
    const Outcome unlogged = runPreview(smoke);
    // Cleared as soon as the run is over, so the folder cannot block the log of a later one.
    std::filesystem::remove_all(previewLogPath());
    EXPECT_TRUE(unlogged.succeeded) << unlogged.errors;
    // Skips the final line break and looks back for the one before it. For "a\nb\n" the search
    // starts at index 2, finds 1, and the text from 2 on is "b\n". With a single line nothing is
    // found, and npos + 1 is 0, which gives the whole output.
    const std::string lastLine =
        unlogged.output.substr(unlogged.output.rfind('\n', unlogged.output.size() - 2) + 1);
    EXPECT_TRUE(lastLine.starts_with("cannot write " + previewLogPath() + ": ")) << unlogged.output;
    EXPECT_TRUE(lastLine.ends_with("; what the library logged is lost\n")) << unlogged.output;
}

TEST(Preview, PutsTheScenesAndTheirCachesInTheGalleryFolderThatItIsGiven) {
    // The space in the name also tests that the path survives the shell's quoting.
    const std::filesystem::path gallery = scratchPath("another gallery");
    // Anything left by an earlier run would satisfy the checks below without the program having
    // written it.
    std::filesystem::remove_all(gallery);
    const Outcome scene =
        runPreviewIn(".", "--size 24x18 --scene instances --gallery " + inQuotes(gallery.string()),
                     (gallery / "instances.png").string());
    ASSERT_TRUE(scene.succeeded) << scene.errors;
    EXPECT_EQ(std::pair(scene.picture.width, scene.picture.height), std::pair(24, 18));
    // Also fails if the folder was never made, since is_empty throws for a path that does not
    // exist.
    EXPECT_FALSE(std::filesystem::is_empty(gallery / "caches"));

    // A file where the folder would be. The system's reason follows.
    const std::filesystem::path inFile = gallery / "instances.png" / "gallery";
    // Relies on the run above: instances.png is now an ordinary file, so no folder can be made
    // beneath it.
    const Outcome refused =
        runPreviewIn(".", "--size 24x18 --scene instances --gallery " + inQuotes(inFile.string()),
                     (inFile / "instances.png").string());
    EXPECT_FALSE(refused.succeeded);
    EXPECT_TRUE(
        refused.errors.starts_with("preview: cannot make the folder " + (inFile / "caches").string() + ": "))
        << refused.errors;
    EXPECT_EQ(timesFound(refused.errors, "\n"), 1) << refused.errors;
}

TEST(Preview, FailsWithOneLineAndNoPicture) {
    // Writes a file and returns its quoted path. The table below calls it while it is being built,
    // so its files exist before the first run, and two cases with the same name would both read
    // the bytes written last.
    const auto file = [](const char* name, const std::string& bytes) {
        writeFile(scratchPath(name), bytes);
        return inQuotes(scratchPath(name));
    };
    const std::string whole = smokeCube().encode();
    const std::string good = file("good.tuv", whole);
    // Frame 42 is the one frame on disk, so a setting that shifts the playback shows in the name
    // of the file that is missed: a speed of 2 asks for 84, and frame 43 at half speed gives 21.5,
    // hence 21. "Picture_" in those complaints is the end of this test's name.
    const std::string frame42 = inQuotes(writeCache(smokeCube(), 42)) + " --frame 42";
    writeFile(scratchPath("caches/smoke_0.tuv"), whole);
    // The one frame in this folder is empty, so a complaint that names it proves that it stood in
    // for the frame asked for.
    writeFile(scratchPath("nearest/empty_2.tuv"), "");
    // The footer's version decides its own layout, and an early one then reads where a later one would not.
    standin::TuvoFrame early = smokeCube();
    early.version = 3;
    std::string version99 = early.encode();
    // Overwrites the four bytes of the version, lowest first: 0x63 is 99. The length has to be
    // given, because a string made from the literal alone would end at the first zero, and the
    // file would lose three bytes.
    version99.replace(version99.size() - 12, 4, std::string("\x63\0\0\0", 4));
    // Of the latest layout, it reads, and then does not decode.
    std::string latest99 = readFile(dataPath("caches/highest_version.tuv"));
    latest99.replace(latest99.size() - 12, 4, std::string("\x63\0\0\0", 4));
    standin::TuvoFrame outlier = smokeCube();
    // A single cell far out of range. The refusal must then give the range of the values, which
    // tells the user why nothing shows.
    outlier.grids[GridChannels::ChSmoke].cells[100] = 1e30f;
    const auto flipped = [](std::string bytes, size_t offset, int bit) {
        // The shift binds tighter than the ^, so bit 5 flips the value 32. `bytes` is a copy,
        // which leaves the original whole for the next case, and at() throws if the offset lies
        // past the end.
        bytes.at(offset) = static_cast<char>(bytes.at(offset) ^ 1 << bit);
        return bytes;
    };
    // The offsets used in the cases below point into exactly these bytes. A change to the bubbles
    // or to how frames are encoded moves what lies there, and the offsets must then be found anew.
    const std::string bubbles = standin::makeBubbleStreams().encode();
    // Stored as one value, its cells would take 864 GB once decoded: more than the renderer gives at once.
    standin::TuvoFrame vast(Vec3i(6000));
    // 6000^3 is 216 billion cells, and at 4 bytes each they make the 864 GB that the complaint
    // names. The file itself stays tiny.
    vast.grids[GridChannels::ChSmoke].cells = {1};
    // Pairs the arguments with a part of the complaint that must occur exactly once. A line break
    // at its end also fixes where the line stops.
    const std::pair<std::string, std::string> cases[] = {
        {inQuotes(scratchPath("absent_##.tuv")) + " --frame 3", "absent_03.tuv: there is no such file"},
        {file("cut.tuv", whole.substr(0, 1000)), "cut.tuv: the file is incomplete"},
        {file("broken.tuv", standin::TuvoFrame(Vec3i(-1)).encode()), "broken.tuv: the file is damaged\n"},
        {file("empty.tuv", ""), "empty.tuv: the file is empty\n"},
        // The nearest frame on disk stands in for a missing one, and is the file that is told of.
        {inQuotes(scratchPath("nearest/empty_#.tuv")) + " --set loadnearest=1",
         "empty_2.tuv: the file is empty\n"},
        {file("v99.tuv", version99),
         "v99.tuv: version 99 is not one that this reader knows (it reads 1 to 6, and 2147483647)\n"},
        {file("latest99.tuv", latest99),
         "latest99.tuv: version 99 is not one that this reader knows (it reads 1 to 6, and 2147483647); the "
         "library logged \"Invalid cache file!\""},
        {file("notes.txt", "smoke"), "notes.txt: it is no .tuv or .vdb file"},
        {inQuotes(scratchPath("caches")), "caches: it is a folder; give a file in it"},
        {file("junk.vdb", "smoke"), "cannot read "},
        // A bit flipped in the particles' positions, and one in their sizes.
        {file("positions.tuv", flipped(bubbles, 10857, 1)),
         "cannot read " + scratchPath("positions.tuv") +
             ": the file is damaged; the library logged \"Decompressing Zip (-3)\", and 1 more error, in " +
             previewLogPath()},
        {file("sizes.tuv", flipped(bubbles, 17449, 5)), "sizes.tuv: the file is damaged; the library"},
        {file("vast.tuv", vast.encode()),
         "vast.tuv: out of memory in a box of 6000 x 6000 x 6000 cells: 864 GB were asked for at once;"},
        {file("clear.tuv", standin::TuvoFrame(Vec3i(4)).encode()),
         "nothing in the cache shows with these settings\n"},
        {file("outlier.tuv", outlier.encode()),
         "shows with these settings; the smoke ranges from 1 to 1e+30\n"},
        {frame42 + " --set inpoffset=50 --set playat=42", "Picture_50.tuv: there is no such file"},
        {frame42 + " --set play_speed=2", "Picture_84.tuv: there is no such file"},
        {inQuotes(writeCache(smokeCube(), 42)) + " --frame 43 --set play_speed=0.5",
         "Picture_21.tuv: there is no such file"},
        {frame42 + " --set inplength=10", "frame 42 lies outside the playback"},
        // Before the cache is read.
        {inQuotes(scratchPath("absent.tuv")) + " --out " + inQuotes(scratchPath("no/folder.png")),
         "cannot write " + scratchPath("no/folder.png") + ": No such file or directory"},
        {good + " --out " + inQuotes(scratchPath("picture.jpg")), "--out names a .png file"},
        {good + " --set smoke=1", "no parameter \"smoke\""},
        {good + " --mapping density", "entry \"density\" is not a channel and a grid's name"},
        {good + " --mapping \"garbage;;;\"", "entry \"garbage\" is not a channel"},
        {good + " --mapping \"2,smoke;;\"", "an empty entry"},
        {good + " --mapping \"2,\"", "entry \"2,\" is not a channel and a grid's name"},
        {good + " --mapping \"2,Smoke_zor;1,Temperature_zor; 2,Fuel_zor\"",
         "entries \"2,Smoke_zor\" and \" 2,Fuel_zor\" both name channel 2, which takes one grid"},
        {good + " --mapping \";\"", "the mapping has no entry"},
        {good + " --mapping \"1,heat;2x,smoke\"", "entry \"2x,smoke\" is not a channel"},
        {good + " --mapping \"2,smoke;99,density\"", "entry \"99,density\" names no channel"},
        {good + " --mapping \"-1,density\"", "entry \"-1,density\" names no channel"},
        {good + " --mapping \"18,colour\"", "the channels are 1 to 10, 14 to 17 and 19 to 25"},
        // The names that other kinds of file give their grids, where the caches are .tuv files.
        {good + " --mapping \"2,density;1,temperature\"",
         "entry \"2,density\" names no grid that a .tuv file holds, such as \"2,Smoke_zor\""},
        {"--scene instances --mapping \"2,Smoke_zor;1,heat\"", "entry \"1,heat\" names no grid that a .tuv"},
        {good + " --set rendstep=fine", "rendstep needs a number"},
        {good + " --set simple_color=1", "simple_color needs X,Y,Z, such as 0.5,0.5,0.5, not \"1\""},
        {good + " --set simple_color=1,2,3,4", "simple_color needs X,Y,Z"},
        {good + " --frame 5", "--frame needs a pattern"},
        {"--scene instances --frame 5", "--frame needs a pattern"},
        {"--scene instances --scene foam", "--out names one picture, and 2 scenes"},
        {good + " --size 64", "--size needs WxH, such as 640x480, not \"64\""},
        {good + " --size 64x48x2", "--size needs WxH"},
        {good + " --size 64x", "the height needs a whole number, not \"\""},
        {good + " --size 64.5x48", "the width needs a whole number, not \"64.5\""},
        {frame42 + " --frame 42.0", "--frame needs a whole number, not \"42.0\""},
        {good + " --threads 0", "--threads must lie from 1"},
        // Too many digits for any number that the option takes.
        {good + " --size 99999999999x10", "the width must lie from 1 to 8192"},
        {good + " --threads -99999999999", "--threads must lie from 1 to 1024"},
        {frame42 + " --frame 99999999999999999999", "--frame must lie from -1000000 to 1000000"},
        {good + " --frame", "--frame needs a value"},
        {good + " --fast", "no option \"--fast\""},
        {good + " --scene fire", "not both"},
        {"--scene steam", "no scene \"steam\""},
    };
    // runPreview puts an --out of its own in front, which is why two scenes are refused over --out
    // although their case does not give one.
    for (const auto& [arguments, complaint] : cases) expectPreviewRefuses(arguments, complaint.c_str());
}

// A run whose shell stops before the preview starts reads nothing of the run before it, and fails saying so.
TEST(Preview, ARunThatNeverStartedShowsNothingOfTheRunBefore) {
    // Fails on purpose, to leave text in the scratch files that the next run could wrongly pick
    // up. Without that text the test would prove nothing.
    ASSERT_NE(runPreview("--set smoke=1").errors, "");
    testing::TestPartResultArray failures;
    // An Outcome cannot be made empty, as its Picture needs a path, and it has to outlive the
    // block below.
    std::optional<Outcome> unstarted;
    {
        // Catches the failure that runPreviewIn reports, which would otherwise fail this test. The
        // block ends before the checks, because their own failures would be caught as well and go
        // unseen.
        const testing::ScopedFakeTestPartResultReporter reporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        // The shell leaves at "exit 3", before it reaches the command whose redirections would
        // make the two files. Its status is not 0, so the run counts as failed.
        unstarted = runPreview("", "exit 3");
    }
    EXPECT_FALSE(unstarted->succeeded);
    // Joining the two texts checks both at once: the sum is empty only if neither holds anything.
    EXPECT_EQ(unstarted->output + unstarted->errors, "");
    ASSERT_EQ(failures.size(), 1);
    const std::string said = failures.GetTestPartResult(0).message();
    // Neither file was made, so both must be named, joined by "or", output first.
    EXPECT_EQ(timesFound(said, "The preview never ran: its shell did not make " + scratchPath("output.txt") +
                                   " or " + scratchPath("errors.txt") + ". "),
              1)
        << said;
}

} // namespace

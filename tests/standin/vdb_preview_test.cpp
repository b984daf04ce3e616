#include "tests/standin/memory_limit.h"
#include "tests/standin/preview_run.h"
#include "tests/support/folders.h"
#include "tests/support/log_capture.h"
#include "tests/support/vdb_file.h"

#include <gtest/gtest.h>

using namespace test;

namespace {

/// Writes a grid that is wide at the low end of y and narrows toward the high one.
std::string writeCone(const char* gridName) {
    const auto cone = [](const Vector& p) {
        return std::hypot(p.x - 8, p.z - 8) < 8.5f - p.y / 2 ? 1.0f : 0.0f;
    };
    const std::string path = scratchPath(std::string(gridName) + ".vdb");
    VdbFile{.grids = {{.name = gridName, .blocks = {{Vec3i(-5), Vec3i(16), scalars(cone)}}}}}.write(path);
    return path;
}

/// A level set of radius 1, 40 voxels across.
std::string writeSphere() {
    const std::string path = scratchPath("sphere.vdb");
    writeLevelSetSphere(path, "ls_sphere", 1.0f, 0.05f);
    return path;
}

/// The mapping that the preview offers in `errors`, or an empty text.
std::string offeredMapping(const std::string& errors) {
    const std::string before = "--mapping \"", after = "\" would read";
    const size_t start = errors.find(before), end = errors.rfind(after);
    return start == errors.npos || end == errors.npos
               ? ""
               : errors.substr(start + before.size(), end - start - before.size());
}

/// A fog ball of 33^3 active voxels, 1 at its centre and 0 at its rim, with one voxel halfway out set to
/// `odd`.
std::string writeFogBall(const std::string& name, float odd) {
    const auto ball = [odd](const Vector& p) {
        return p == Vector(16, 8, 16) ? odd : std::max(0.0f, 1.0f - length(p - Vector(16)) / 16);
    };
    const std::string path = scratchPath(name + ".vdb");
    VdbFile{.grids = {{.name = "density",
                       .fills = {{Vec3i(0), Vec3i(33), Vector(0)}},
                       .blocks = {{Vec3i(0), Vec3i(33), scalars(ball)}}}}}
        .write(path);
    return path;
}

int coverageOfRow(const Picture& picture, int y) {
    int sum = 0;
    for (int x = 0; x < picture.width; ++x) sum += picture.at(x, y)[3];
    return sum;
}

TEST(VdbPreview, KnowsTheCustomaryNamesAndStandsTheGridUpright) {
    const Outcome smoke = runPreview(inQuotes(writeCone("density")));
    ASSERT_TRUE(smoke.succeeded) << smoke.errors;
    EXPECT_GT(coverageOfRow(smoke.picture, 13), 2 * coverageOfRow(smoke.picture, 4));
    EXPECT_EQ(runPreview(inQuotes(writeCone("soot")) + " --mapping \"2,soot;\"").picture.pixels,
              smoke.picture.pixels);
    // What the mapping names and the file lacks is told, and the rest renders.
    const Outcome unheld =
        runPreview(inQuotes(scratchPath("density.vdb")) + " --mapping \"2,density;1,temperature;10,fuel;\"");
    EXPECT_EQ(unheld.picture.pixels, smoke.picture.pixels);
    EXPECT_EQ(unheld.errors,
              "preview: " + scratchPath("density.vdb") +
                  " holds no grid named \"temperature\" or \"fuel\", which the mapping names\n");

    const Outcome fire = runPreview(inQuotes(writeCone("temperature")));
    ASSERT_TRUE(fire.succeeded) << fire.errors;
    EXPECT_GT(fire.picture.middle()[0], fire.picture.middle()[2]);
}

TEST(VdbPreview, SaysWhyAFileCannotBeRead) {
    const std::string whole = readFile(writeCone("density"));
    writeFile(scratchPath("empty.vdb"), "");
    writeFile(scratchPath("cut.vdb"), whole.substr(0, whole.size() / 2));
    expectPreviewRefuses(inQuotes(scratchPath("absent.vdb")), "there is no such file");
    expectPreviewRefuses(inQuotes(scratchPath("empty.vdb")), ": the file is empty\n");
    expectPreviewRefuses(inQuotes(scratchPath("cut.vdb")), ": the file is damaged\n");
    VdbFile{}.write(scratchPath("no_grid.vdb"));
    expectPreviewRefuses(inQuotes(scratchPath("no_grid.vdb")), ": the file holds no grid\n");
    VdbFile{.grids = {{.name = "dots", .values = VdbGrid::Values::points}}}.write(scratchPath("dots.vdb"));
    expectPreviewRefuses(
        inQuotes(scratchPath("dots.vdb")) + " --mapping \"2,dots;\"",
        ": the mapped grids cannot be read as they are mapped; it holds \"dots\" (fog volume of ");
    expectPreviewRefuses(inQuotes(writeCone("soot")),
                         ": it has none of the mapped grids; it holds \"soot\" (fog volume of float); "
                         "--mapping \"2,soot;\" would read \"soot\"\n");

    const std::string sphere = writeSphere();
    const std::string levelSetAdvice = "(level set of float); --mapping \"2,ls_sphere;\" would read";
    expectPreviewRefuses(inQuotes(sphere), levelSetAdvice.c_str());
    // The list of grids stays whole, but the voxels are damaged.
    std::string damaged = readFile(sphere);
    damaged.replace(damaged.size() / 2, 64, 64, '\xff');
    const std::string damagedSphere = scratchPath("damaged_sphere.vdb");
    writeFile(damagedSphere, damaged);
    expectPreviewRefuses(inQuotes(damagedSphere), levelSetAdvice.c_str());
    expectPreviewRefuses(inQuotes(damagedSphere) + " --mapping \"2,ls_sphere;\"", ": the file is damaged\n");
}

TEST(VdbPreview, OffersOnlyAMappingThatReads) {
    VdbGrid bent{.name = "density",
                 .isFrustum = true,
                 .blocks = {{Vec3i(0), Vec3i(8), scalars([](const Vector&) { return 1.0f; })}}};
    const std::string path = scratchPath("offered.vdb");
    VdbFile{.grids = {bent}}.write(path);
    expectPreviewRefuses(inQuotes(path),
                         ": the transform of \"density\" is not linear, so its voxels cannot be "
                         "read; it holds \"density\" (fog volume of float)\n");
    // Left out of the mapping, it cannot be offered either.
    bent.name = "soot";
    VdbFile{.grids = {bent}}.write(path);
    expectPreviewRefuses(inQuotes(path),
                         ": it has none of the mapped grids; it holds \"soot\" (fog volume of float); the "
                         "transform of \"soot\" is not linear, so no mapping reads it\n");
    bent.name = "density";

    // Names that a mapping text cannot hold, or that double quotes cannot keep on a command line.
    const std::pair<const char*, const char*> cases[] = {{"soot;1", ""},
                                                         {"soot\"1", ""},
                                                         {"soot$1", ""},
                                                         {"soot,1", "2,soot,1;"},
                                                         {"vel", "4,vel;5,vel;6,vel;"}};
    for (const auto& [name, offer] : cases) {
        SCOPED_TRACE(name);
        VdbGrid grid{.name = name,
                     .blocks = {{Vec3i(0), Vec3i(8), scalars([](const Vector&) { return 1.0f; })}}};
        if (std::string_view(name) == "vel") grid.values = VdbGrid::Values::vectors;
        VdbFile{.grids = {bent, grid}}.write(path);
        const Outcome refused = runPreview(inQuotes(path));
        ASSERT_FALSE(refused.succeeded);
        EXPECT_EQ(offeredMapping(refused.errors), offer) << refused.errors;
        if (*offer) {
            // A velocity alone shows nothing, but it is read.
            const Outcome read = runPreview(inQuotes(path) + " --mapping \"" + offer + '"');
            EXPECT_TRUE(read.succeeded || read.errors.starts_with("preview: nothing in the cache shows"))
                << read.errors;
        }
    }
}

TEST(VdbPreview, ReadsAVectorIntoThreeChannelsInARowFromTheLowest) {
    const auto ball = [](const Vector& p) { return length(p - Vector(8.0f)) < 7 ? 1.0f : 0.0f; };
    const std::string path = scratchPath("coloured.vdb");
    VdbFile{.grids = {{.name = "density", .blocks = {{Vec3i(0), Vec3i(16), scalars(ball)}}},
                      {.name = "Cd",
                       .values = VdbGrid::Values::vectors,
                       .blocks = {{Vec3i(0), Vec3i(16), [](const Vector&) { return Vector(1, 0.3f, 0); }}}}}}
        .write(path);
    // Smoke takes its colour from the colour channels.
    const std::string colouredSmoke = inQuotes(path) + " --set darg=6 --mapping \"2,density;";
    const Outcome inOrder = runPreview(colouredSmoke + "7,Cd;8,Cd;9,Cd;\"");
    ASSERT_TRUE(inOrder.succeeded) << inOrder.errors;
    const auto [red, green, blue, alpha] = inOrder.picture.middle();
    EXPECT_GT(alpha, 128);
    EXPECT_TRUE(red > green && green > blue) << +red << " " << +green << " " << +blue;
    EXPECT_EQ(runPreview(colouredSmoke + "9,Cd;8,Cd;7,Cd;\"").picture.pixels, inOrder.picture.pixels);

    // The channels are 1 to 10, 14 to 17 and 19 to 25.
    const std::pair<const char*, const char*> partlyMapped[] = {
        {"7,Cd;", "mapped to channel 7 but not to 8 and 9; it takes three"},
        {"8,Cd;7,Cd;", "mapped to channels 7 and 8 but not to 9; it takes three"},
        {"7,Cd;8,Cd;9,Cd;10,Cd;",
         "mapped to channel 10, and channels 11 and 12 do not exist; it takes three existing"},
        {"16,Cd;17,Cd;",
         "mapped to channels 16 and 17, and channel 18 does not exist; it takes three existing"},
        {"17,Cd;", "mapped to channel 17, and channel 18 does not exist; it takes three existing"},
        {"4,Cd;6,Cd;8,Cd;", "mapped to channel 4 but not to 5 and 6; it takes three"},
    };
    for (const auto& [mapping, complaint] : partlyMapped) {
        expectPreviewRefuses(colouredSmoke + mapping + '"',
                             (std::string("preview: the vector grid \"Cd\" is ") + complaint +
                              " channels in a row, such as \"4,Cd;5,Cd;6,Cd;\"\n")
                                 .c_str());
    }
}

TEST_F(PreviewShortOfMemory, SaysWhatALargeBoxOfAnOpenVdbGridAskedFor) {
    // Two small clusters 1000 cells apart make a box of 1016^3 cells, and the light cache keeps 12 bytes for
    // each: 12.6 GB, far beyond the limit of 4 GB. The grid itself needs little.
    const auto full = [](const Vector&) { return Vector(1.0f); };
    const std::string path = scratchPath("far_apart.vdb");
    VdbFile{.grids = {{.name = "density",
                       .blocks = {{Vec3i(0), Vec3i(16), full}, {Vec3i(1000), Vec3i(16), full}}}}}
        .write(path);
    // Under the tighter limit, the system cannot start most of the render's threads either.
    const std::pair<const char*, std::string> limits[] = {{" --threads 2", "ulimit -v 4000000"},
                                                          {" --threads 64", memoryLimit(300000)}};
    for (const auto& [threads, limit] : limits) {
        SCOPED_TRACE(limit);
        const Outcome outcome = runPreview(inQuotes(path) + threads, limit);
        EXPECT_FALSE(outcome.succeeded);
        EXPECT_EQ(outcome.errors,
                  "preview: out of memory in a box of 1016 x 1016 x 1016 cells: 12.6 GB were asked for "
                  "at once; the light cache takes 12 bytes a cell, 12.6 GB here, and --set "
                  "lightcache=0 needs far less\n");
        EXPECT_EQ(timesFound(outcome.log, "[ERROR] Out of memory during volumetric rendering"), 1)
            << outcome.log;
        EXPECT_TRUE(outcome.output.ends_with(previewLogPath() + ": 1 error\n")) << outcome.output;
    }
}

// The library logs the downsampling as an error, and renders what it read.
TEST(VdbPreview, RendersAGridThatTheImportReadAtALowerResolution) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "Reading a box of 2^31 cells down takes minutes under the thread sanitizer.";
#endif
    // Two puffs that span 1291 cells a side: past 2^31 cells.
    const std::string path = scratchPath("two_puffs.vdb");
    VdbFile{.grids = {{.name = "density",
                       .fills = {{Vec3i(-600), Vec3i(12), Vector(1.0f)},
                                 {Vec3i(1291 - 612), Vec3i(12), Vector(2.0f)}}}}}
        .write(path);
    const Outcome outcome = runPreview(inQuotes(path) + " --size 64x48 --set lightcache=0");
    ASSERT_TRUE(outcome.succeeded) << outcome.errors;
    EXPECT_GT(std::ranges::count_if(outcome.picture.pixels,
                                    [](const Picture::Rgba& pixel) { return pixel[3] > 12; }),
              0);
    EXPECT_EQ(timesFound(outcome.log, "[ERROR] The grid size of the imported file is too big"), 1)
        << outcome.log;
    EXPECT_TRUE(outcome.output.ends_with(previewLogPath() + ": 1 error\n")) << outcome.output;
}

TEST(VdbPreview, ShowsALevelSetAsTheSolidSurfaceWhereItsDistancesPassZero) {
    const Outcome seen = runPreview(inQuotes(writeSphere()) + " --mapping \"2,ls_sphere;\" --size 64x48");
    ASSERT_TRUE(seen.succeeded) << seen.errors;

    // The camera aims at the sphere's centre, so that its outline is a circle there. Fog in the sphere's
    // box would fill a cube's outline, and be thin at its edges.
    const Picture& picture = seen.picture;
    double area = 0, sumX = 0, sumY = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const double coverage = picture.at(x, y)[3] / 255.0;
            area += coverage;
            sumX += coverage * (x + 0.5);
            sumY += coverage * (y + 0.5);
        }
    }
    ASSERT_GT(area, 100);
    EXPECT_NEAR(sumX / area, picture.width / 2.0, 0.5);
    EXPECT_NEAR(sumY / area, picture.height / 2.0, 0.5);
    const double radius = std::sqrt(area / std::numbers::pi);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const double away = std::hypot(x + 0.5 - sumX / area, y + 0.5 - sumY / area);
            // Pixels that the outline crosses are left out.
            if (std::abs(away - radius) > 1.5) {
                EXPECT_EQ(picture.at(x, y)[3], away < radius ? 255 : 0) << x << ", " << y;
            }
        }
    }
    // The lit side is bright.
    EXPECT_TRUE(
        std::ranges::any_of(picture.pixels, [](const Picture::Rgba& pixel) { return pixel[0] > 100; }));
}

TEST(VdbPreview, ReadsAnInfiniteVoxelAsTheNearerEndOfTheFiniteRange) {
    constexpr float infinity = std::numeric_limits<float>::infinity();
    const auto render = [](const std::string& name, float odd, const std::string& look) {
        const Outcome seen = runPreview(inQuotes(writeFogBall(name, odd)) + " --size 64x48" + look);
        EXPECT_TRUE(seen.succeeded) << seen.errors;
        return seen.picture.pixels;
    };
    // The preview's own look follows the range. A thin one shows the odd voxel itself.
    const std::string thin = " --set smoketransp=0.8";
    for (const std::string& look : {std::string(), thin}) {
        SCOPED_TRACE(look);
        EXPECT_TRUE(render("above", infinity, look) == render("highest", 1.0f, look));
        EXPECT_TRUE(render("below", -infinity, look) == render("lowest", 0.0f, look));
    }
    EXPECT_FALSE(render("halfway", 0.5f, thin) == render("highest", 1.0f, thin));

    // One huge voxel makes the rest too thin to see.
    expectPreviewRefuses(
        inQuotes(writeFogBall("outlier", 1e30f)),
        "nothing in the cache shows with these settings; the smoke (\"density\") ranges from 0 "
        "to 1e+30\n");
}

} // namespace

#include "tests/standin/preview_run.h"
#include "tests/support/folders.h"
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

    const Outcome fire = runPreview(inQuotes(writeCone("temperature")));
    ASSERT_TRUE(fire.succeeded) << fire.errors;
    EXPECT_GT(fire.picture.middle()[0], fire.picture.middle()[2]);
}

TEST(VdbPreview, SaysWhyAFileCannotBeRead) {
    const std::string whole = readFile(writeCone("density"));
    writeFile(scratchPath("empty.vdb"), "");
    writeFile(scratchPath("cut.vdb"), whole.substr(0, whole.size() / 2));
    expectPreviewRefuses(inQuotes(scratchPath("absent.vdb")), "there is no such file");
    expectPreviewRefuses(inQuotes(scratchPath("empty.vdb")), ": the file is damaged\n");
    expectPreviewRefuses(inQuotes(scratchPath("cut.vdb")), ": the file is damaged\n");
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

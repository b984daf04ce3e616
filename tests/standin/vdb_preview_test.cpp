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
    expectPreviewRefuses(inQuotes(scratchPath("empty.vdb")), "the file is damaged");
    expectPreviewRefuses(inQuotes(scratchPath("cut.vdb")), "the file is damaged");
    expectPreviewRefuses(inQuotes(writeCone("soot")), "none of the mapped grids");
}

} // namespace

#include "tests/standin/memory_limit.h"
#include "tests/standin/preview_run.h"
#include "tests/support/staged_render.h"

using namespace test;

namespace {

TEST_F(PreviewShortOfMemory, SaysWhatAGridAskedForWhenItCannotBeReadOrDecoded) {
    // Reading this file takes its 256 MB of cells at once, more than the whole limit.
    standin::TuvoFrame heavy(Vec3i(400));
    heavy.addGrid(GridChannels::ChSmoke, [](const Vector&) { return 1.0f; });
    const std::string heavyPath = scratchPath("heavy.tuv");
    heavy.write(heavyPath);
    // This one is stored as a single value, and its 1000^3 cells take 4 GB only once they are decoded.
    standin::TuvoFrame vast(Vec3i(1000));
    vast.grids[GridChannels::ChSmoke].cells = {1};
    const std::string vastPath = scratchPath("vast.tuv");
    vast.write(vastPath);

    // A row of cells whose light cache takes 999,696 bytes, beside particles whose count is patched to the
    // most that the file can give: in its list of systems, and where the system is stored.
    standin::TuvoFrame crowded(Vec3i(1, 1, 83308));
    crowded.grids[GridChannels::ChSmoke].cells = {1};
    crowded.addSystem("Foam").setVectors(ParticleChannels::position, std::vector(7, Vector(0.5f)));
    std::string crowdedBytes = crowded.encode();
    for (const std::string& counted :
         {std::string("Foam\7\0\0\0", 8), std::string("Foam\0\0\0\0\7\0\0\0", 12)}) {
        const size_t at = crowdedBytes.find(counted);
        ASSERT_NE(at, std::string::npos);
        crowdedBytes.replace(at + counted.size() - 4, 4, "\xff\xff\xff\x7f");
    }
    const std::string crowdedPath = scratchPath("crowded.tuv");
    writeFile(crowdedPath, crowdedBytes);

    const struct {
        std::string arguments, limit, complaint;
    } cases[] = {
        {inQuotes(heavyPath), memoryLimit(300000),
         "preview: cannot read " + heavyPath + ": out of memory: 256 MB were asked for at once\n"},
        {inQuotes(vastPath) + " --set lightcache=0", memoryLimit(3000000),
         "preview: cannot read " + vastPath +
             ": out of memory in a box of 1000 x 1000 x 1000 cells: 4.00 GB were asked for at once\n"},
        // A surface is shaded without the light cache.
        {inQuotes(vastPath) + " --set rendMode=3", memoryLimit(3000000),
         "preview: cannot read " + vastPath +
             ": out of memory in a box of 1000 x 1000 x 1000 cells: 4.00 GB were asked for at once\n"},
        {inQuotes(crowdedPath), memoryLimit(3000000),
         "preview: cannot read " + crowdedPath +
             ": out of memory in a box of 1 x 1 x 83308 cells: 25.8 GB were asked for at once; "
             "the light cache takes 12 bytes a cell, 1.00 MB here, and --set lightcache=0 needs far less\n"},
    };
    for (const auto& [arguments, limit, complaint] : cases) {
        SCOPED_TRACE(arguments);
        const Outcome outcome = runPreview(arguments, limit);
        EXPECT_FALSE(outcome.succeeded);
        EXPECT_EQ(outcome.errors, complaint);
        EXPECT_TRUE(outcome.picture.pixels.empty());
    }
}

TEST_F(PreviewShortOfMemory, SaysWhatThePictureTakesWhenItsPixelsFindNoMemory) {
    standin::TuvoFrame frame(Vec3i(8));
    frame.addGrid(GridChannels::ChSmoke, [](const Vector&) { return 1.0f; });
    const Outcome outcome =
        runPreview(inQuotes(writeCache(frame)) + " --size 4096x4096 --threads 2", memoryLimit(1500000));
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_TRUE(
        outcome.errors.starts_with("preview: out of memory for a picture of 4096 x 4096 pixels, which take "))
        << outcome.errors;
    EXPECT_TRUE(outcome.errors.ends_with(" GB while they are rendered; a smaller --size needs less\n"))
        << outcome.errors;
    EXPECT_TRUE(outcome.picture.pixels.empty());
}

} // namespace

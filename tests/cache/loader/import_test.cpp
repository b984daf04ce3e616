/*
 * Reads Field3D and OpenVDB files through test import libraries whose named variants behave
 * differently, such as binding just one format or keeping grids on their own side. Small grid
 * files are written to scratch paths, where the extension selects the format, and are loaded
 * either straight into a frame or through CacheFrameLoader. The libraries must be bound before a
 * file is loaded and outlive the frames whose grids they hold. Mapping text, which pairs channel
 * numbers with grid names, and the search for library files are tested by themselves.
 */
#include "cache/frame/frame_data.h"
#include "cache/io/grid_mappings.h"
#include "cache/io/import_libraries.h"
#include "cache/loader/frame_loader.h"
#include "standin/gridimport/testing/plain_grid_file.h"
#include "tests/support/grid_values.h"
#include "tests/support/heap_faults.h"
#include "tests/support/log_capture.h"

namespace {

using namespace GridChannels;
using CacheIO::field3dLibrary;
using CacheIO::openVdbLibrary;

constexpr int bothLibraries = field3dLibrary | openVdbLibrary;
const std::vector<float> density{1, 2, 3, 4};

/// The test import libraries of one variant, bound while it lives.
struct Imports : CacheIO::ImportLibraries {
    explicit Imports(const char* variant)
        : ready(init(bothLibraries, test::programPath("test_imports").c_str(), variant)) {}
    // The bits of the libraries that init() could make ready, which may be fewer than were asked
    // for.
    const int ready;
};

// Five grids of 2 by 2 by 1 cells. The velocity in the first cell is (3, 4, 12), whose length is
// 13, so the speed can be checked exactly.
std::string writeGrids(const char* name, std::optional<double> frameTime = {}) {
    const standin::PlainGridFile file{.resolution = {2, 2, 1},
                                      .frameTime = frameTime,
                                      .grids = {{"density", density},
                                                {"Fuel_zor", density},
                                                {"u", {3, 0, 0, 0}},
                                                {"v", {4, 0, 0, 0}},
                                                {"w", {12, 0, 0, 1}}}};
    const std::string path = test::scratchPath(name);
    test::writeFile(path, file.encode());
    return path;
}

// Passes 7.0 as the frame time, unlike the 2.5 stored in some files, so a test can tell which of
// the two the frame ends up with.
ReadResult load(ZorvaneFrameData& frame, const std::string& path, const char* mapping,
                bool headerOnly = false) {
    return frame.loadFile(path.c_str(), mapping, 7.0, true, headerOnly);
}

TEST(GridMappings, AnyTextParses) {
    // Each text is parsed and written back. The number ends at the first character that is not a
    // digit, so " -3x" gives -3 and "name" gives 0, and the name runs from the first comma to the
    // next semicolon. In "1;2,a;" that comma lies beyond the semicolon, so 1 is paired with a.
    // 4294967298 stops at the largest int instead of wrapping round to 2.
    const std::pair<const char*, const char*> cases[] = {
        {nullptr, ""},
        {"2,density;10,my fuel", "2,density;10,my fuel;"},
        {" -3x,a,b;name,;7", "-3,a,b;0,;7,;"},
        {"1;2,a;", "1,a;"},
        {"4294967298,a;", "2147483647,a;"},
    };
    for (const auto& [text, formatted] : cases) {
        CacheIO::GridMappings mappings;
        EXPECT_TRUE(CacheIO::parseMappings(text, mappings));
        EXPECT_STREQ(CacheIO::formatMappings(mappings).ptr(), formatted);
    }
    const ZORUtils::ZorString defaults = CacheIO::defaultMappings();
    EXPECT_TRUE(defaults.view().starts_with("1,Temperature_zor;2,Smoke_zor;4,VelocityX_zor;"));
    EXPECT_EQ(std::ranges::count(defaults.view(), ';'), 20);
}

TEST(ImportLibraries, AreLookedForInTheFirstFolderThatHasThem) {
    const std::string file = std::string("lib_v2.") + os::moduleSuffix;
    // One folder is given without a closing slash and the other with it; both must lead to a
    // proper path.
    const std::string one = test::scratchPath("one"), two = test::scratchPath("two") + '/';
    test::writeFile(one + '/' + file, "");
    test::writeFile(two + file, "");
    const auto found = [](const std::string& folders, const char* suffix) {
        // Starts with text in it, so that a failed search has to clear the buffer to pass the
        // check below.
        char path[1024] = "unset";
        const bool isFound = buildImportLibraryPath(path, sizeof path, "lib", folders.c_str(), suffix);
        EXPECT_EQ(isFound, path[0] != 0);
        return std::string(path);
    };
    EXPECT_EQ(found("nowhere;" + one + ';' + two, "v2"), one + '/' + file);
    EXPECT_EQ(found(two + ';' + one, "v2"), two + file);
    EXPECT_EQ(found(one, "v3"), "");
    // With no folders to search, the bare file name counts as found, though no such file was seen.
    EXPECT_EQ(found("", "v2"), file);
    // A null suffix also gives the bare name, without the underscore and without the folder.
    EXPECT_EQ(found(one, nullptr), std::string("lib.") + os::moduleSuffix);
}

TEST(ImportLibraries, AreReadyOnlyWhenBoundAndInitialised) {
    const std::string path = writeGrids("ready.vdb");
    for (const auto& [variant, ready] : {std::pair<const char*, int>{"dense", bothLibraries},
                                         {"holding", openVdbLibrary},
                                         {"refusing", 0},
                                         {"incomplete", 0},
                                         {"absent", 0}}) {
        SCOPED_TRACE(variant);
        Imports imports(variant);
        EXPECT_EQ(imports.ready, ready);
        // Asking the same object again for one library reports that bit alone, so "dense" now
        // gives openVdbLibrary instead of both.
        EXPECT_EQ(imports.init(openVdbLibrary, test::programPath("test_imports").c_str(), variant),
                  ready & openVdbLibrary);
        ZorvaneFrameData frame;
        EXPECT_EQ(load(frame, path, "2,density;"), ready ? ReadResult::ok : ReadResult::libraryMissing);
    }
}

TEST(Import, Field3DNeedsMappingsAndPassesFailuresOn) {
    const Imports imports("dense");
    const test::LogCapture log;
    const std::string path = writeGrids("grids.f3d", 2.5);
    ZorvaneFrameData frame;
    // Channel 99 does not stop the load, and smoke is still read through the first pair.
    ASSERT_EQ(load(frame, path, "2,density;99,density;"), ReadResult::ok);
    EXPECT_EQ(test::cellsOf(frame.getChannel(ChSmoke)), density);
    // For Field3D the caller's time stands, not the 2.5 in the file; for OpenVDB the test below
    // expects the file's time.
    EXPECT_EQ(frame.headerBlock.frameTime, 7.0);
    EXPECT_EQ(frame.packedGridDataSzInts, 1);

    EXPECT_EQ(load(frame, path, ""), ReadResult::noMappings);
    EXPECT_TRUE(log.contains("Trying to import F3D files with no mappings specified!\n"));
    // The path now holds no Field3D data, so the library's own failure must come back as the
    // result.
    test::writeFile(path, "rubbish");
    EXPECT_EQ(load(frame, path, "2,density;"), ReadResult::f3dUnreadable);
}

TEST(Import, OpenVdbGridsStayInTheirLibraryUntilTheFrameGoes) {
    const Imports imports("holding");
    const std::string path = writeGrids("grids.vdb", 2.5);
    // Counted before the frame exists and compared after its scope ends, so a grid left behind in
    // the library would show.
    const int64_t blocksBefore = standin::memory::liveBlocks();
    {
        ZorvaneFrameData frame;
        ASSERT_EQ(load(frame, path, "2,density;4,u;5,v;6,w;"), ReadResult::ok);
        EXPECT_TRUE(frame.channels[ChSmoke].data->isVdb);
        EXPECT_EQ(frame.headerBlock.frameTime, 2.5);
        EXPECT_EQ(test::cellsOf(frame.getChannel(ChSpeed)), (std::vector<float>{13, 0, 0, 1}));
        float values[2];
        EXPECT_TRUE(frame.getChannelRange(ChSmoke, values));
        // The second value is the span and not the maximum: cells run from 1 to 4, so 4 - 1 = 3.
        EXPECT_EQ(std::pair(values[0], values[1]), std::pair(1.0f, 3.0f));
        // The point lies midway between the four cells, so the sample is their mean: (1 + 2 + 3 +
        // 4) / 4 = 2.5.
        EXPECT_TRUE(frame.sampleChannels({0.5f, 0.5f, 0.0f}, ChSmoke, 1, values));
        EXPECT_EQ(values[0], 2.5f);

        // With w left out the velocity is incomplete, so u and v are dropped too. Loading into the
        // same frame also replaces what it held.
        ASSERT_EQ(load(frame, path, "2,density;4,u;5,v;"), ReadResult::ok);
        EXPECT_EQ(frame.channelMask, bit(ChSmoke));
        EXPECT_FALSE(frame.getChannel(ChVelX).present);

        // An empty mapping is accepted here, unlike for Field3D, and picks up the grid named
        // Fuel_zor. A header-only load sets the mask bit but brings no cells.
        ASSERT_EQ(load(frame, path, "", true), ReadResult::ok);
        EXPECT_EQ(frame.channelMask, bit(ChFuel));
        EXPECT_FALSE(frame.getChannel(ChFuel).present);
    }
    EXPECT_EQ(standin::memory::liveBlocks(), blocksBefore);
}

TEST(Import, HeldGridsThatCouldNotBeReadAreRefused) {
    const Imports imports("voxelless");
    ASSERT_EQ(imports.ready, openVdbLibrary);
    ZorvaneFrameData frame;
    // The library reports itself ready, yet its grids cannot be read, so the load fails as if it
    // were absent.
    EXPECT_EQ(load(frame, writeGrids("grids.vdb"), "2,density;"), ReadResult::libraryMissing);
    EXPECT_FALSE(frame.channels[ChSmoke].present);
}

TEST(Import, AMissingLibraryIsAskedForAgainAndHeldFramesBlend) {
    writeGrids("held_1.vdb");
    writeGrids("held_2.vdb");
    const std::string pattern = test::scratchPath("held_#.vdb");
    FrameRequest request{.cacheTime = 160, .path = pattern.c_str(), .mappingText = "2,density;"};
    // Declared before the loader, so the loader is destroyed first and gives up its held grids
    // while the library is still bound.
    CacheIO::ImportLibraries imports;
    CacheFrameLoader loader;
    EXPECT_EQ(loader.loadFrame(request).code, FrameLoadCode::nothingLoaded);
    imports.init(openVdbLibrary, test::programPath("test_imports").c_str(), "holding");
    // The same loader and request succeed once the library is there, so the earlier failure was
    // not remembered the way a damaged file is.
    EXPECT_EQ(loader.loadFrame(request).code, FrameLoadCode::loaded);

    // 200 / 160 = 1.25, so frames 1 and 2 are blended. Both files hold the same cells, which the
    // blend must leave as they are.
    request.cacheTime = 200;
    ASSERT_EQ(loader.loadFrame(request).code, FrameLoadCode::loaded);
    EXPECT_EQ(loader.resultFrame->headerBlock.frameTime, 1.25);
    EXPECT_EQ(test::cellsOf(loader.resultFrame->getChannel(ChSmoke)), density);
}

TEST(Import, RunningOutOfMemoryIsEachFormatsOwnResult) {
    const Imports imports("dense");
    for (const auto& [name, outOfMemory] :
         {std::pair{"a.f3d", ReadResult::f3dOutOfMemory}, {"a.vdb", ReadResult::vdbOutOfMemory}}) {
        const std::string path = writeGrids(name);
        int failures = 0;
        test::failEachAllocation([&, expected = outOfMemory](const test::HeapFault&) {
            ZorvaneFrameData frame;
            const ReadResult result = load(frame, path, "2,density;");
            // Counts the runs that end in this format's own code. A run that still returns ok must
            // have complete cells.
            failures += result == expected;
            if (result == ReadResult::ok) {
                EXPECT_EQ(test::cellsOf(frame.channels[ChSmoke]), density);
            }
        });
        EXPECT_GE(failures, 5) << "the list, the name, the record, the cells and the placeholder";
    }
}

} // namespace

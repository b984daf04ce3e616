/*
 * Runs setupFrame against small cache files and checks the code it returns, the frame the
 * simulator then holds, and the marks and warnings it leaves. Times are in ticks, 160 to a frame.
 * Most tests go through setUpAt, which uses the fixture's simulator; those about shared files set
 * up a second simulator on the same cache path and check that the first one's frame is not
 * disturbed. The log is matched by counting how often a text occurs.
 */
#include "3dsMax/ruxo_render_max/prepare/frame_setup.h"

#include "cache/io/import_libraries.h"
#include "standin/gridimport/testing/plain_grid_file.h"
#include "tests/3dsMax/binding_fixture.h"
#include "tests/support/heap_faults.h"

#include <filesystem>

namespace {

class FrameSetup : public test::BindingFixture {
protected:
    FrameLoadCode setUpAt(Ticks time, LoaderMode mode = LoaderMode::render) {
        return setupFrame(simulator, time, mode).code;
    }
};

TEST_F(FrameSetup, LoadsTheMappedFrameOnceAndMarksTheChange) {
    writeCache(smokeCube(), 7);
    // Frame 10 of the scene maps to (10 - 8) * 2 + 3 = 7, the only file written.
    simulator.set({{"inpoffset", 3.0}, {"playat", 8.0}, {"play_speed", 2.0}});
    simulator.frameStamp = 5;
    ASSERT_EQ(setUpAt(10 * 160), FrameLoadCode::loaded);
    EXPECT_EQ(simulator.currentFrame()->frameNumber, 7);
    EXPECT_EQ(simulator.lastSetupTime, 1600);
    EXPECT_EQ(simulator.frameStamp, noTime);
    EXPECT_EQ(simulator.flags.bits(), 0x3u);
    EXPECT_NE(simulator.reloadCounter, 0);

    // Cleared by hand, so that any flag found after the second call must have been set by it.
    simulator.flags = {};
    EXPECT_EQ(setUpAt(10 * 160), FrameLoadCode::unchanged);
    EXPECT_FALSE(simulator.flags.any());
    EXPECT_EQ(simulator.frameChanges, 1);

    // Without a host object the simulator gives up its frame, and the shared store must not keep
    // it alive either.
    simulator.hostObject = nullptr;
    EXPECT_EQ(setUpAt(10 * 160), FrameLoadCode::nothingLoaded);
    EXPECT_TRUE(library.frames.empty());
}

TEST_F(FrameSetup, AFixedFrameIsTheOneSetForTheTime) {
    // Frame 2 at the start, and one frame further every two.
    struct Animated : standin::Simulator {
        float getFloat(const char* name, double time, int index) override {
            // At tick 960 this gives 2 + 960 / 320 = 5. File 2 is written as well, so reading the
            // value at the start time would load the wrong frame instead of failing.
            return std::string_view(name) == "t2f" ? 2.0f + static_cast<float>(time / (2 * 160))
                                                   : Simulator::getFloat(name, time, index);
        }
    } animated;
    animated.cachePath = simulator.cachePath;
    animated.set({{"animmode", 1.0}});
    writeCache(smokeCube(), 2);
    writeCache(smokeCube(), 5);
    ASSERT_EQ(setupFrame(animated, 6 * 160, LoaderMode::render).code, FrameLoadCode::loaded);
    EXPECT_EQ(animated.currentFrame()->frameNumber, 5);
}

TEST_F(FrameSetup, APinnedFrameYieldsOnlyToARender) {
    for (const int frame : {0, 1}) writeCache(smokeCube(), frame);
    setUpAt(0);
    simulator.keepFrame = true;
    simulator.flags.set(SimulatorFlag::framePinned);
    // Frame 1 has a file, so it is the pin, not a missing file, that holds the preview on frame 0.
    EXPECT_EQ(setUpAt(160, LoaderMode::preview), FrameLoadCode::unchanged);
    EXPECT_EQ(setUpAt(160), FrameLoadCode::loaded);
}

TEST_F(FrameSetup, ABadFileLeavesNoFrameAndOnlyAMissingFooterIsReported) {
    const std::string whole = smokeCube().encode();
    writeCache(smokeCube(), 0);
    test::writeFile(cacheFile(2), "XXXX" + whole.substr(4));
    test::writeFile(cacheFile(3), whole.substr(0, whole.size() - 9));
    // Frame 1 has no file, frame 2 has its first four bytes overwritten, and frame 3 lacks its
    // last nine.
    const std::pair<int, FrameLoadCode> cases[] = {{1, FrameLoadCode::nothingLoaded},
                                                   {2, FrameLoadCode::nothingLoaded},
                                                   {3, FrameLoadCode::damagedFile}};
    for (const auto& [frame, code] : cases) {
        SCOPED_TRACE(frame);
        // A good frame comes first, so that each failure has something to displace and counts as
        // exactly one change.
        setUpAt(0);
        simulator.frameStamp = 5;
        const int changesBefore = simulator.frameChanges;
        EXPECT_EQ(setUpAt(frame * 160), code);
        EXPECT_EQ(simulator.currentFrame(), nullptr);
        EXPECT_EQ(simulator.frameStamp, noTime);
        EXPECT_EQ(simulator.frameChanges, changesBefore + 1);
        // The log keeps growing through the loop and the comparison yields 0 or 1, so the damaged
        // file has to stay the last case.
        EXPECT_EQ(timesLogged("[WARNING] The input TUV cache file is damaged"),
                  code == FrameLoadCode::damagedFile);
    }

    setUpAt(0);
    // Message 34 is bit 34 - 32 = 2 of the second word, so the value 4 goes in at index 1.
    simulator.mutes.setInt(simulator.mutesId, 0, 1 << (34 - 32), 1);
    setUpAt(3 * 160);
    EXPECT_EQ(timesLogged("Message (Muted): The input TUV cache file is damaged"), 1);
}

TEST_F(FrameSetup, AFailedReadIsReportedForItsOwnFrameOnly) {
    writeCache(smokeCube(), 0);
    for (int granted = 0; granted < 50 && timesLogged("read failed") == 0; ++granted) {
        // Rebuilding the loader in place drops what the previous attempt left in it, so that every
        // round tries to read frame 0 again. The loop ends at the first shortage that is reported
        // as a failed read.
        std::destroy_at(&simulator.frameLoader);
        std::construct_at(&simulator.frameLoader);
        const test::HeapFault fault(granted);
        setUpAt(0);
    }
    ASSERT_EQ(timesLogged("TUV cache read failed! Not enough memory!"), 1);
    EXPECT_EQ(setUpAt(160), FrameLoadCode::nothingLoaded);
    EXPECT_EQ(timesLogged("read failed"), 1) << "the next frame is merely missing";
}

TEST_F(FrameSetup, TellsOfImportsThatFailOrWereDownsampled) {
    CacheIO::ImportLibraries imports;
    ASSERT_NE(imports.init(CacheIO::field3dLibrary, test::programPath("test_imports").c_str(), "dense"), 0);
    simulator.cachePath = test::scratchPath("imported_#.f3d");
    simulator.set({{"usrchmap", "2,density;"}});
    const standin::PlainGridFile reduced{.downsampled = true, .grids = {{"density", {1.0f}}}};
    test::writeFile(test::scratchPath("imported_0.f3d"), reduced.encode());
    test::writeFile(test::scratchPath("imported_1.f3d"), "no grids");

    EXPECT_EQ(setUpAt(0), FrameLoadCode::loaded);
    // The frame is already in place, so the downsampling warning must not be repeated; the count
    // below stays at 1 after both calls.
    EXPECT_EQ(setUpAt(0), FrameLoadCode::unchanged);
    EXPECT_EQ(setUpAt(160), FrameLoadCode::nothingLoaded);
    EXPECT_EQ(timesLogged("data was downsampled"), 1);
    EXPECT_EQ(timesLogged("Field3D cache read failed! If the cache"), 1);
}

TEST_F(FrameSetup, WarnsOfChoppyBlendsUnlessPreviewing) {
    for (const int number : {0, 1}) {
        standin::TuvoFrame frame = smokeCube();
        // Positions without ids: particles of the two files cannot be paired, which matters only
        // at times between frames.
        frame.addSystem("Foam").setVectors(ParticleChannels::position, {{1, 2, 3}});
        writeCache(frame, number);
    }
    // Tick 40 is a quarter of the way from frame 0 to frame 1. A preview still returns the code
    // but writes no warning; the render at tick 80 does.
    EXPECT_EQ(setUpAt(40, LoaderMode::preview), FrameLoadCode::missingIds);
    EXPECT_EQ(timesLogged("choppy"), 0);
    setUpAt(80);
    EXPECT_EQ(timesLogged("with an 'ID' channel or their playback will be choppy:\n    \nFoam"), 1);

    for (const int number : {4, 5}) writeCache(smokeCube(), number);
    simulator.set({{"frmblend", 1.0}});
    // Halfway between files 4 and 5, whose cubes carry no velocity for this kind of blend.
    EXPECT_EQ(setUpAt(4 * 160 + 80), FrameLoadCode::missingVelocity);
    EXPECT_EQ(timesLogged("must be simulated with Grid Velocity"), 1);
}

TEST_F(FrameSetup, SimulatorsThatShareAFileKeepTheirOwnAxisOrder) {
    writeCache(smokeCube());
    standin::Simulator turned;
    turned.cachePath = simulator.cachePath;
    turned.set({{"ifyz", 1.0}});
    setUpAt(0);
    const Transform asStored = simulator.currentFrame()->transform;
    // Both simulators name the same file, so the swap has to be made on a frame of the second
    // one's own. Swapping a shared frame would turn the first simulator's smoke too.
    setupFrame(turned, 0, LoaderMode::render);
    const Transform swapped = turned.currentFrame()->transform;
    EXPECT_NE(swapped, asStored);
    EXPECT_EQ(simulator.currentFrame()->transform, asStored);

    turned.set({{"enablesmoothsmoke", 1.0}});
    // Smoothing alters the frame already held, so the code says unchanged while the count of
    // changes goes from 1 to 2.
    EXPECT_EQ(setupFrame(turned, 0, LoaderMode::render).code, FrameLoadCode::unchanged);
    EXPECT_EQ(turned.currentFrame()->transform, swapped) << "smoothing read the frame again";
    EXPECT_EQ(turned.frameChanges, 2);
}

TEST_F(FrameSetup, AFileDamagedBeforeItsPrivateReadIsReportedAsDamaged) {
    writeCache(smokeCube());
    ASSERT_EQ(setUpAt(0), FrameLoadCode::loaded);
    // Cut short, but with its old time, the file still answers for the frame that is held.
    const std::string whole = smokeCube().encode();
    const auto written = std::filesystem::last_write_time(cacheFile(0));
    test::writeFile(cacheFile(0), whole.substr(0, whole.size() - 9));
    std::filesystem::last_write_time(cacheFile(0), written);

    // Swapped axes cannot use the frame that the first simulator holds, so this one reads the file
    // itself and meets the missing end.
    standin::Simulator turned;
    turned.cachePath = simulator.cachePath;
    turned.set({{"ifyz", 1.0}});
    EXPECT_EQ(setupFrame(turned, 0, LoaderMode::render).code, FrameLoadCode::damagedFile);
    EXPECT_EQ(turned.currentFrame(), nullptr);
    EXPECT_EQ(timesLogged("[WARNING] The input TUV cache file is damaged"), 1);
    EXPECT_FALSE(simulator.currentFrame()->axesSwapped);
}

TEST_F(FrameSetup, AFrameLostToAShortageIsAFailedLoad) {
    writeCache(smokeCube());
    ASSERT_EQ(setUpAt(0), FrameLoadCode::loaded);
    // Each round may end in one of two ways: a frame with its axes swapped, or no frame and a word
    // about memory in the log. An unswapped frame would be a silent error.
    test::failEachAllocation([&](const test::HeapFault&) {
        standin::Simulator turned;
        turned.cachePath = simulator.cachePath;
        turned.set({{"ifyz", 1.0}});
        // The search below starts here, so that a message from an earlier round cannot pass for
        // this one's.
        const size_t logBefore = log.text().size();
        const FrameLoadCode code = setupFrame(turned, 0, LoaderMode::render).code;
        if (const ZorvaneFrameData* frame = turned.currentFrame()) {
            EXPECT_EQ(code, FrameLoadCode::loaded);
            EXPECT_TRUE(frame->axesSwapped);
        } else {
            EXPECT_EQ(code, FrameLoadCode::nothingLoaded);
            EXPECT_NE(log.text().find("memory", logBefore), std::string::npos) << "nobody was told";
        }
        EXPECT_FALSE(simulator.currentFrame()->axesSwapped);
    });
    EXPECT_GE(timesLogged("TUV cache read failed! Not enough memory!"), 1);
}

} // namespace

#pragma once

#include "3dsMax/ruxo_render_max/exports.h"
#include "cache/frame/frame_data.h"
#include "cache/frame/registry.h"
#include "foundation/os/thread.h"
#include "foundation/zorutils/ui/ui_threads.h"
#include "standin/renderer/host_plugin/installed_renderer.h"
#include "standin/renderer/host_plugin/render_progress.h"
#include "standin/simulator/parameter_logger.h"
#include "standin/simulator/simulator.h"
#include "standin/simulator/tuvo_writer.h"
#include "tests/support/log_capture.h"
#include "tests/support/near.h"

#include <gtest/gtest.h>

namespace test {

/// The host binding, linked directly and set up under a quiet host, so that every message on this thread is a
/// line of `log`. The scene has one simulator, whose cache is what `writeCache` makes.
class BindingFixture : public testing::Test {
protected:
    /// Lasts from before the library is set up until after everything that it made has gone.
    struct Library {
        Library() {
            useScratchAsSystemDrive();
            zorRuxoPassGlobals(nullptr, &globals, &frames, &uiThreads);
            zorRuxoInitRuxoSpecificGlobals();
        }
        ~Library() {
            EXPECT_TRUE(frames.empty());
            zorRuxoReleaseRuxoSpecificGlobals();
            zorRuxoPassGlobals(nullptr, nullptr, nullptr, nullptr);
        }

        standin::Globals globals;
        FrameDataArray frames;
        UIThreadRecord uiThreads{.firstThreadId = os::currentThreadId()};
    };

    BindingFixture() { simulator.cachePath = scratchPath(testName() + "_####.tuv"); }

    static std::string testName() { return testing::UnitTest::GetInstance()->current_test_info()->name(); }
    static std::string cacheFile(int frameNumber) {
        return scratchPath(testName() + ZorString::format("_%04d.tuv", frameNumber).ptr());
    }

    /// 16 cells a side, full of smoke.
    static standin::TuvoFrame smokeCube() {
        standin::TuvoFrame frame(Vec3i(16));
        frame.addGrid(GridChannels::ChSmoke, [](const Vector&) { return 1.0f; });
        return frame;
    }
    static void writeCache(standin::TuvoFrame frame, int frameNumber = 0) {
        frame.frameNumber = frameNumber;
        frame.frameTime = frameNumber;
        frame.write(cacheFile(frameNumber));
    }

    /// How often `piece` has been logged.
    int timesLogged(std::string_view piece) const { return timesFound(log.text(), piece); }

    Library library;
    LogCapture log;
    standin::Scene scene;
    standin::InstalledRenderer renderer{scene};
    standin::Simulator simulator;
    standin::Node& node = scene.addNode(u"Smoke", &simulator.object);
};

} // namespace test

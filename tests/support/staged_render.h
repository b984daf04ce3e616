#pragma once

#include "grid/grid_channels.h"
#include "standin/simulator/render.h"
#include "standin/simulator/tuvo_writer.h"
#include "tests/support/log_capture.h"
#include "tests/support/near.h"

namespace test {

/// The log of the loaded library, from now on. Make it before the library is set up.
class LibraryLog {
public:
    LibraryLog() {
        useScratchAsSystemDrive();
        writeFile(path, "");
    }

    std::string text() const { return readTextFile(path); }
    int timesLogged(std::string_view piece) const { return timesFound(text(), piece); }

private:
    const std::string path = scratchPath("Zorvane/Zorvane 3ds Max 2019.log");
};

/// The values of "rendMode" that take the library's two roads.
inline constexpr double asAtmosphere = 0, asPrimitive = 1;

/// A cube of 16 cells from the origin, with 1 in each cell of its smoke and its temperature.
inline standin::TuvoFrame burningCube() {
    standin::TuvoFrame frame(Vec3i(16));
    for (const int channel : {GridChannels::ChSmoke, GridChannels::ChT})
        frame.addGrid(channel, [](const Vector&) { return 1.0f; });
    return frame;
}

/// Writes one frame of the running test's cache, and returns the cache's pattern.
inline std::string writeCache(standin::TuvoFrame frame, int frameNumber = 0) {
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    std::ranges::replace(name, '/', '_');
    frame.frameTime = frame.frameNumber = frameNumber;
    frame.write(scratchPath(name + "_" + std::to_string(frameNumber) + ".tuv"));
    return scratchPath(name + "_#.tuv");
}

/// A whole render of one ray.
inline standin::Pixel renderRay(standin::Stage& stage, const RuxUtils::Ray& ray,
                                const standin::RayOptions& options = {}) {
    standin::Render render(stage);
    EXPECT_TRUE(render.beginFrame());
    return stage.renderer.trace(ray, options);
}

/// The loaded library and a stage, for tests that link `main_plugin`. The parameter is the "rendMode" of
/// the simulators that `addCache` makes.
class StagedRender : public testing::TestWithParam<double> {
protected:
    explicit StagedRender(const standin::RenderSetup& setup = {}) : stage(library, setup) {}

    standin::StagedSimulator& addCache(const standin::TuvoFrame& frame) {
        standin::StagedSimulator& simulator = stage.addSimulator(writeCache(frame));
        simulator.set({{"rendMode", GetParam()}, {"darg", 5.0}});
        return simulator;
    }

    LibraryLog log;
    standin::RenderLibrary library;
    standin::Stage stage;
    standin::Renderer& renderer = stage.renderer;
};

inline const auto bothRoads = testing::Values(asAtmosphere, asPrimitive);

inline std::string roadName(const testing::TestParamInfo<double>& road) {
    return road.param == asAtmosphere ? "Atmosphere" : "Primitive";
}

} // namespace test

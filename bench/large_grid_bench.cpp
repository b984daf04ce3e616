#include "bench/comparison.h"
#include "cache/io/import_libraries.h"
#include "standin/preview/looks.h"
#include "standin/simulator/render.h"
#include "standin/simulator/tuvo_writer.h"
#include "tests/support/folders.h"
#include "tests/support/vdb_file.h"

namespace {

constexpr int side = 512;
constexpr int threads = 8;

/// A ball of density that fills the grid, rippled so that about a third of its cells hold smoke. The others
/// are 0, which an OpenVDB file leaves inactive.
float ball(const Vector& cell) {
    constexpr float radius = side / 2.0f, wave = 2.0f * pi * 6.0f / side;
    const float falloff = std::max(1.0f - length(cell - Vector((side - 1) / 2.0f)) / radius, 0.0f);
    const float ripples = 0.08f + std::sin(wave * cell.x) * std::sin(wave * cell.y) * std::sin(wave * cell.z);
    return std::max(falloff * ripples, 0.0f);
}

struct BallFiles {
    std::string vdb = test::scratchPath("ball.vdb");
    std::string tuvo = test::scratchPath("ball.tuv");
};

/// Written by a child process, so that this one does not grow by the grids.
const BallFiles& ballFiles() {
    static const BallFiles files = [] {
        const BallFiles paths;
        bench::peakMemoryOf([&] {
            test::VdbFile{
                .grids = {{.name = "density", .blocks = {{Vec3i(0), Vec3i(side), test::scalars(ball)}}}}}
                .write(paths.vdb);
            standin::TuvoFrame frame{Vec3i(side)};
            frame.addGrid(GridChannels::ChSmoke, ball, {.zones = 64});
            frame.write(paths.tuvo);
        });
        return paths;
    }();
    return files;
}

/// The preview's look for a cache of smoke, which has the library read the grid for the transparency map and
/// the light cache as well as for the rays.
void stageBall(standin::Stage& stage, const std::string& path) {
    standin::StagedSimulator& simulator = stage.addSimulator(path);
    if (path.ends_with(".vdb")) {
        stage.library.zorRuxoInitCacheIO(CacheIO::openVdbLibrary, nullptr, nullptr);
        simulator.set({{"usrchmap", "2,density;"}});
    }
    constexpr float depthAcross = 400.0f, densest = 1.08f;
    standin::lookLikeSmoke(simulator, Color(0.7f), depthAcross / side / densest);
    stage.renderer.camera.imageWidth = 320;
    stage.renderer.camera.imageHeight = 240;
    stage.renderer.world.lamps = {standin::Lamp::directional({-0.7f, -0.5f, 0.8f}, {1.15f, 1.05f, 0.9f})};
    const Vector centre(side / 2.0f);
    standin::aimCamera(stage.renderer, centre + Vector(0.3f, -2.2f, 0.4f) * side, centre, 0.5f);
}

/// Loads the file, prepares the frame and renders it, all through the loaded library. False when the
/// render was aborted.
bool renderOnce(const std::string& path) {
    standin::RenderLibrary library;
    standin::Stage stage(library, {.threads = threads});
    stageBall(stage, path);
    standin::Render render(stage);
    if (!render.beginFrame()) return false;
    benchmark::DoNotOptimize(stage.renderer.render(1));
    return !stage.renderer.sequence.progress->getAbort();
}

bench::Timed renderFile(std::string BallFiles::*file) {
    return [file](benchmark::State& state) {
        const std::string& path = ballFiles().*file;
        for (auto _ : state) {
            if (!renderOnce(path)) return state.SkipWithError("the render was aborted");
        }
    };
}

int64_t peakOfVdbRender() {
    const std::string& path = ballFiles().vdb;
    return bench::peakMemoryOf([&] {
        if (!renderOnce(path)) throw std::runtime_error("the render was aborted");
    });
}

const bench::Comparison row("vdb_vs_tuvo_512", 1.2, renderFile(&BallFiles::vdb), renderFile(&BallFiles::tuvo),
                            peakOfVdbRender);

} // namespace

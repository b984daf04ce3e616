/*
 * Times the rendering of a 320 by 240 smoke scene on eight threads against one. The closure from
 * renderOn builds its own stage, then begins a frame with the clock paused in each iteration and
 * times just the call of render.
 */
#include "bench/comparison.h"
#include "standin/preview/gallery/volume_scenes.h"
#include "standin/simulator/render.h"
#include "tests/support/folders.h"

namespace {

/// The gallery's smoke through the loaded library. Each picture starts with an empty light cache.
bench::Timed renderOn(int threads) {
    return [threads](benchmark::State& state) {
        static standin::CacheFolder caches(test::scratchPath("caches"));
        standin::RenderLibrary library;
        standin::Stage stage(library, {.threads = threads});
        stage.renderer.camera.imageWidth = 320;
        stage.renderer.camera.imageHeight = 240;
        standin::buildSmokeScene(stage, caches);

        standin::Render render(stage);
        for (auto _ : state) {
            state.PauseTiming();
            // The return is needed because a range-based benchmark loop does not end by itself
            // after SkipWithError.
            if (!render.beginFrame()) return state.SkipWithError("the render was aborted");
            state.ResumeTiming();
            benchmark::DoNotOptimize(stage.renderer.render(2));
        }
    };
}

const bench::Comparison onEightThreads("render_8_vs_1", 0.22, renderOn(8), renderOn(1));

} // namespace

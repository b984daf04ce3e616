// Plays the host and the main plug-in: loads zorvane_ruxo by name, and renders through its exports.
#include "foundation/os/environment.h"
#include "standin/host/scratch_folder.h"
#include "standin/preview/cache_scene.h"
#include "standin/preview/gallery/gallery.h"
#include "standin/preview/options.h"
#include "standin/preview/png_file.h"
#include "standin/simulator/render.h"

#include <unistd.h>

#include <chrono>

namespace {

using namespace standin;
using Path = std::filesystem::path;

/// The line of one picture. On a terminal it shows how far the render has come.
class StatusLine {
public:
    explicit StatusLine(std::string file) : file(std::move(file)) { show("preparing"); }
    StatusLine(const StatusLine&) = delete;
    ~StatusLine() { erase(); }

    void showRows(int done, int total) { show(std::to_string(100 * done / total) + "%"); }
    void finish() {
        erase();
        const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start;
        std::printf("%s  %.1f s\n", file.c_str(), taken.count());
        std::fflush(stdout);
    }

private:
    void show(const std::string& state) {
        if (onTerminal) shown = std::fprintf(stderr, "\r%s  %-9s", file.c_str(), state.c_str());
    }
    void erase() {
        if (shown > 0) std::fprintf(stderr, "\r%*s\r", std::exchange(shown, 0), "");
    }

    const std::string file;
    const bool onTerminal = isatty(STDERR_FILENO) != 0;
    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    int shown = 0;
};

/// `build(Stage&)` sets the scene.
void makePicture(RenderLibrary& library, const Options& options, int samples, const std::string& file,
                 const auto& build) {
    StatusLine status(file);
    Stage stage(library, {.threads = options.threads});
    stage.renderer.camera.imageWidth = options.width;
    stage.renderer.camera.imageHeight = options.height;
    build(stage);
    for (StagedSimulator& simulator : stage.simulators) simulator.set(options.parameters);

    Render render(stage);
    render.beginFrame(options.frame);
    const Image image =
        stage.renderer.render(samples, [&](int done, int total) { status.showRows(done, total); });
    if (stage.renderer.sequence.progress->getAbort()) throw std::bad_alloc();
    const auto isBlank = [](const Pixel& pixel) { return pixel.alpha == Color{} && pixel.color == Color{}; };
    if (std::ranges::all_of(image.pixels, isBlank))
        throw std::runtime_error("nothing in the cache shows with these settings");
    writePng(file, image, stage.renderer.world.background != nullptr);
    status.finish();
}

void renderGallery(RenderLibrary& library, const Options& options, const Path& scratch) {
    const Path gallery = options.gallery;
    CacheFolder caches(options.out.empty() ? gallery / "caches" : scratch);
    for (const GalleryScene& scene : galleryScenes()) {
        if (!options.scene.empty() && options.scene != scene.name) continue;
        const std::string file =
            options.out.empty() ? (gallery / scene.name).generic_string() + ".png" : options.out;
        makePicture(library, options, scene.samples, file, [&](Stage& stage) { scene.build(stage, caches); });
    }
}

void run(const Options& options) {
    // The library keeps its log there.
    const ScratchFolder scratch;
    os::setEnvironment("SystemDrive", scratch.path.string().c_str());
    RenderLibrary library;
    if (options.cache.empty()) return renderGallery(library, options, scratch.path);

    constexpr int samples = 4;
    makePicture(library, options, samples, options.out.empty() ? "preview.png" : options.out,
                [&](Stage& stage) { buildCacheScene(stage, options); });
}

} // namespace

int main(int count, char** arguments) try {
    const Options options = Options::parse(std::vector<std::string_view>(arguments + 1, arguments + count));
    if (options.help) {
        std::fputs(Options::usage().c_str(), stdout);
    } else {
        run(options);
    }
    return EXIT_SUCCESS;
} catch (const std::bad_alloc&) {
    std::fputs("preview: out of memory\n", stderr);
    return EXIT_FAILURE;
} catch (const std::exception& failure) {
    std::fprintf(stderr, "preview: %s\n", failure.what());
    return EXIT_FAILURE;
}

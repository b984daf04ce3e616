// Plays the host and the main plug-in: loads zorvane_ruxo by name, and renders through its exports.
#include "standin/host/scratch_folder.h"
#include "standin/preview/cache_scene.h"
#include "standin/preview/gallery/gallery.h"
#include "standin/preview/memory_shortage.h"
#include "standin/preview/options.h"
#include "standin/preview/picture_log.h"
#include "standin/preview/png_file.h"
#include "standin/preview/setting_review.h"
#include "standin/simulator/render.h"

#include <unistd.h>

#include <chrono>
#include <optional>
#include <span>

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
    /// A line of its own, above the status.
    void say(const std::string& line) {
        erase();
        std::fprintf(stderr, "preview: %s\n", line.c_str());
        show("preparing");
    }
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

/// A picture of a few pixels takes more samples in each, so that what is small in it still shows.
int samplesPerPixel(int samples, const Options& options) {
    constexpr int64_t leastInPicture = 1024;
    const int64_t pixels = int64_t{options.width} * options.height;
    return static_cast<int>(std::max<int64_t>(samples, (leastInPicture + pixels - 1) / pixels));
}

/// `build(Stage&)` sets the scene, and returns what the user might like to know when nothing in it shows.
Image renderPicture(Stage& stage, StatusLine& status, const Options& options, int samples,
                    const auto& build) {
    const std::string advice = build(stage);
    const std::vector<std::string> inEffect = settingsInEffect(options.parameters, stage);
    for (StagedSimulator& simulator : stage.simulators) simulator.set(options.parameters);

    Render render(stage);
    render.beginFrame(options.frame);
    for (const std::string& line : idleSettings(options.parameters, inEffect, stage, render))
        status.say(line);
    Image image = stage.renderer.render(samplesPerPixel(samples, options),
                                        [&](int done, int total) { status.showRows(done, total); });
    if (stage.renderer.sequence.progress->getAbort()) throw std::runtime_error(describeShortage(stage));
    // Less than this share of a pixel would not be seen. A background is no part of what shows.
    constexpr float faintest = 0.05f;
    const bool hasBackground = stage.renderer.world.background != nullptr;
    const auto isBlank = [&](const Pixel& pixel) {
        return std::max(pixel.alpha.maxComponent(), hasBackground ? 0.0f : pixel.color.maxComponent()) <
               faintest;
    };
    if (std::ranges::all_of(image.pixels, isBlank)) {
        // A grid that could not be decoded for want of memory shows nothing.
        if (hasRunShort()) throw std::runtime_error(describeShortage(stage));
        throw std::runtime_error("nothing in the cache shows with these settings" +
                                 (advice.empty() ? "" : "; " + advice));
    }
    return image;
}

void makePicture(RenderLibrary& library, PictureLogs& logs, const Options& options, int samples,
                 const std::string& file, const auto& build) {
    const PictureLogs::Scope log(logs, file);
    StatusLine status(file);
    Stage stage(library, {.threads = options.threads});
    stage.renderer.camera.imageWidth = options.width;
    stage.renderer.camera.imageHeight = options.height;
    std::optional<Image> image;
    try {
        image = renderPicture(stage, status, options, samples, build);
    } catch (const std::bad_alloc&) {
        // Once the library has run short, the grid is what took the memory, and the stage can tell of it.
        if (!hasRunShort()) throw;
        throw std::runtime_error(describeShortage(stage));
    }
    writePng(file, *image, stage.renderer.world.background != nullptr);
    status.finish();
}

void renderGallery(RenderLibrary& library, PictureLogs& logs, const Options& options, const Path& scratch) {
    const Path gallery = options.gallery;
    CacheFolder caches(options.out.empty() ? gallery / "caches" : scratch);
    for (const GalleryScene& scene : galleryScenes()) {
        if (!options.scenes.empty() && std::ranges::find(options.scenes, scene.name) == options.scenes.end())
            continue;
        const std::string file =
            options.out.empty() ? (gallery / scene.name).generic_string() + ".png" : options.out;
        makePicture(library, logs, options, scene.samples, file, [&](Stage& stage) {
            scene.build(stage, caches);
            return std::string();
        });
    }
}

void run(const Options& options, PictureLogs& logs) {
    const ScratchFolder scratch;
    logs.logInto(scratch.path);
    RenderLibrary library;
    if (options.cache.empty()) return renderGallery(library, logs, options, scratch.path);

    constexpr int samples = 4;
    makePicture(library, logs, options, samples, options.out,
                [&](Stage& stage) { return buildCacheScene(stage, options); });
}

int runCommand(std::span<char*> arguments, PictureLogs& logs) try {
    const Options options = Options::parse(std::vector<std::string_view>(arguments.begin(), arguments.end()));
    if (options.help) {
        std::fputs(Options::usage().c_str(), stdout);
    } else {
        for (const std::string& note : options.notes) std::fprintf(stderr, "preview: %s\n", note.c_str());
        run(options, logs);
    }
    return EXIT_SUCCESS;
} catch (const std::bad_alloc&) {
    std::fputs("preview: out of memory\n", stderr);
    return EXIT_FAILURE;
} catch (const std::exception& failure) {
    std::fprintf(stderr, "preview: %s\n", failure.what());
    return EXIT_FAILURE;
}

} // namespace

int main(int count, char** arguments) {
    PictureLogs logs;
    const int status = runCommand(std::span(arguments + 1, arguments + count), logs);
    // Last, after any complaint.
    for (const std::string& note : logs.notes()) std::puts(note.c_str());
    return status;
}

#include "standin/preview/picture_making.h"

#include "cache/frame/frame_data.h"
#include "standin/preview/cache_file.h"
#include "standin/preview/instancing_advice.h"
#include "standin/preview/memory_shortage.h"
#include "standin/preview/options.h"
#include "standin/preview/picture_log.h"
#include "standin/preview/png_file.h"
#include "standin/preview/setting_review.h"
#include "standin/renderer/memory.h"
#include "standin/simulator/render.h"

#include <unistd.h>

#include <chrono>
#include <optional>

namespace standin {
namespace {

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

/// The cache file that the stage shows, or else `picture`: what a failure names.
std::string shownSource(const Stage& stage, const std::string& picture) {
    for (const StagedSimulator& simulator : stage.simulators) {
        if (const ZorvaneFrameData* frame = simulator.currentFrame(); frame && frame->path.length() > 0)
            return std::string(frame->path.view());
    }
    return picture;
}

/// Whether a simulator of `stage` shows a grid that its import library read at a lower resolution.
bool showsDownsampledGrid(const Stage& stage) {
    return std::ranges::any_of(stage.simulators, [](const StagedSimulator& simulator) {
        const ZorvaneFrameData* frame = simulator.currentFrame();
        return frame && frame->flags.has(FrameFlag::downsampled);
    });
}

/// The errors that the library logged in making the picture, but for the one that tells of a grid read at a
/// lower resolution: that file was read, and renders.
std::vector<std::string> failingErrors(const Stage& stage, const PictureLogs& logs) {
    constexpr std::string_view downsampled = "The grid size of the imported file is too big";
    std::vector<std::string> errors = logs.errors();
    if (showsDownsampledGrid(stage))
        std::erase_if(errors, [&](const std::string& error) { return error.starts_with(downsampled); });
    return errors;
}

/// Fails the picture when the library has logged an error: in reading and decoding the cache while the scene
/// is `built`, or else in rendering it.
void failOnErrors(Stage& stage, const PictureLogs& logs, bool built, const std::string& picture) {
    const std::vector<std::string> errors = failingErrors(stage, logs);
    if (errors.empty()) return;
    const std::string source = shownSource(stage, picture);
    // What ran short tells more than the errors of what went without it.
    if (hasRunShort())
        throw std::runtime_error((built ? "cannot read " + source + ": " : "") + describeShortage(stage));
    const size_t more = errors.size() - 1;
    const std::string logged =
        "the library logged \"" + errors.front() + '"' +
        (more == 0 ? "" : ", and " + std::to_string(more) + (more == 1 ? " more error" : " more errors")) +
        ", in " + PictureLogs::logBeside(picture);
    // A reader takes a later version for the latest it knows, and may then fail to decode it.
    const std::string cause = findUnknownTuvVersion(source).value_or("the file is damaged");
    throw std::runtime_error(built ? "cannot read " + source + ": " + cause + "; " + logged
                                   : "cannot render " + source + ": " + logged);
}

/// Whether no pixel of `image` would be seen: each covers less than a twentieth of itself. A background is no
/// part of what shows.
bool showsNothing(const Image& image, bool hasBackground) {
    constexpr float faintest = 0.05f;
    return std::ranges::all_of(image.pixels, [&](const Pixel& pixel) {
        return std::max(pixel.alpha.maxComponent(), hasBackground ? 0.0f : pixel.color.maxComponent()) <
               faintest;
    });
}

/// `build(Stage&)` sets the scene, and returns what the user might like to know when nothing in it shows.
Image renderPicture(Stage& stage, const PictureLogs& logs, StatusLine& status, const Options& options,
                    int samples, const std::string& picture, const SceneBuild& build) {
    const std::string advice = build(stage);
    muteInstancingAdvice(stage);
    const std::vector<std::string> inEffect = settingsInEffect(options.parameters, stage);
    for (StagedSimulator& simulator : stage.simulators) simulator.set(options.parameters);
    failOnErrors(stage, logs, true, picture);

    Render render(stage);
    render.beginFrame(options.frame);
    for (const std::string& line : idleSettings(options.parameters, inEffect, stage, render))
        status.say(line);
    std::optional<Image> image;
    try {
        image = stage.renderer.render(samplesPerPixel(samples, options),
                                      [&](int done, int total) { status.showRows(done, total); });
    } catch (const std::bad_alloc&) {
        throw std::runtime_error(describePictureShortage(options.width, options.height));
    }
    if (stage.renderer.sequence.progress->getAbort()) throw std::runtime_error(describeShortage(stage));
    failOnErrors(stage, logs, false, picture);
    if (showsNothing(*image, stage.renderer.world.background != nullptr)) {
        // What the library left out for want of memory, such as fog that it had no grid for, shows nothing.
        if (hasRunShort()) throw std::runtime_error(describeShortage(stage));
        throw std::runtime_error("nothing in the cache shows with these settings" +
                                 (advice.empty() ? "" : "; " + advice));
    }
    return std::move(*image);
}

void drawPicture(RenderLibrary& library, const PictureLogs& logs, const Options& options, int samples,
                 const std::string& file, const SceneBuild& build) {
    StatusLine status(file);
    Stage stage(library, {.threads = options.threads});
    stage.renderer.camera.imageWidth = options.width;
    stage.renderer.camera.imageHeight = options.height;
    std::optional<Image> image;
    try {
        image = renderPicture(stage, logs, status, options, samples, file, build);
    } catch (const std::bad_alloc&) {
        // Once the library has run short, the grid is what took the memory, and the stage can tell of it.
        if (!hasRunShort()) throw;
        throw std::runtime_error(describeShortage(stage));
    }
    try {
        writePng(file, *image, stage.renderer.world.background != nullptr);
    } catch (const std::bad_alloc&) {
        throw std::runtime_error(describePictureShortage(options.width, options.height));
    }
    status.finish();
}

} // namespace

void makePicture(RenderLibrary& library, PictureLogs& logs, const Options& options, int samples,
                 const std::string& file, const SceneBuild& build) {
    // What an earlier picture asked for and did not get, or got by other means, is not this one's.
    memory::forgetFailedRequests();
    PictureLogs::Scope log(logs, file);
    try {
        drawPicture(library, logs, options, samples, file, build);
    } catch (const std::bad_alloc&) {
        log.fail("out of memory");
        throw;
    } catch (const std::exception& failure) {
        log.fail(failure.what());
        throw;
    }
}

} // namespace standin

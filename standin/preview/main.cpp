// Plays the host and the main plug-in: loads zorvane_ruxo by name, and renders through its exports.
#include "standin/host/scratch_folder.h"
#include "standin/preview/cache_scene.h"
#include "standin/preview/gallery/gallery.h"
#include "standin/preview/options.h"
#include "standin/preview/picture_log.h"
#include "standin/preview/picture_making.h"
#include "standin/simulator/render_library.h"

#include <span>

namespace {

using namespace standin;
using Path = std::filesystem::path;

// The list of scenes narrows the gallery, and an empty list lets every scene through. A name that
// matches nothing goes unnoticed here, since the options refuse it earlier.
void renderGallery(RenderLibrary& library, PictureLogs& logs, const Options& options, const Path& scratch) {
    const Path gallery = options.gallery;
    // Without `out` the caches go under the gallery folder. With it they go to the scratch folder,
    // so that a single picture leaves none beside the gallery's.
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
    // Comes before the library object is made, because it changes the environment variable that
    // decides where the library logs. The scratch folder is declared first and so outlives the
    // library object.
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
    // `std::bad_alloc` is also a `std::exception`, so its handler has to stand first to be
    // reached.
    return EXIT_SUCCESS;
} catch (const std::bad_alloc&) {
    std::fputs("preview: out of memory\n", stderr);
    return EXIT_FAILURE;
} catch (const std::exception& failure) {
    std::fprintf(stderr, "preview: %s\n", failure.what());
    return EXIT_FAILURE;
}

} // namespace

// The logs live out here, beyond the reach of the handlers in `runCommand`, so that notes gathered
// before a failure are still printed.
int main(int count, char** arguments) {
    PictureLogs logs;
    const int status = runCommand(std::span(arguments + 1, arguments + count), logs);
    // Last, after any complaint.
    for (const std::string& note : logs.notes()) std::puts(note.c_str());
    return status;
}

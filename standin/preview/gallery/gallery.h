#pragma once

#include "standin/simulator/stage.h"
#include "standin/simulator/tuvo_writer.h"

#include <filesystem>
#include <set>

namespace standin {

/// Where the scenes keep their procedural caches.
class CacheFolder {
public:
    /// Makes the folder where it is missing. Throws `std::runtime_error`, with a line for the user, when it
    /// cannot.
    explicit CacheFolder(std::filesystem::path folder);

    /// The path of the cache of that name, which `make` fills when it is first asked for.
    std::string provide(const std::string& name, const std::function<TuvoFrame()>& make);

private:
    std::filesystem::path folder;
    std::set<std::string> written;
};

struct GalleryScene {
    std::string_view name, summary;
    /// For each pixel.
    int samples;
    /// Adds the simulators and the world around them, and aims the camera, whose image size is set.
    void (*build)(Stage& stage, CacheFolder& caches);
};

std::span<const GalleryScene> galleryScenes();
/// Null for an unknown name.
const GalleryScene* findGalleryScene(std::string_view name);

} // namespace standin

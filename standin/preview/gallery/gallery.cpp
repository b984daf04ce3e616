/*
 * Lists the gallery's scenes, each with the function that builds it, and keeps the folder where
 * their cache files are written. A scene is looked up by name in one constant table, while a cache
 * is made when it is first asked for.
 */
#include "standin/preview/gallery/gallery.h"

#include "standin/preview/gallery/particle_scenes.h"
#include "standin/preview/gallery/volume_scenes.h"

#include <stdexcept>

namespace standin {

CacheFolder::CacheFolder(std::filesystem::path path) : folder(std::move(path)) {
    std::error_code failure;
    std::filesystem::create_directories(folder, failure);
    if (failure)
        throw std::runtime_error("cannot make the folder " + folder.string() + ": " + failure.message());
}

std::string CacheFolder::provide(const std::string& name, const std::function<TuvoFrame()>& make) {
    const std::string path = (folder / (name + ".tuv")).string();
    // `written` alone decides, not the disk: the first request for a name runs `make`, even if a
    // file is there already, and later ones only return the path.
    if (written.insert(name).second) make().write(path);
    return path;
}

std::span<const GalleryScene> galleryScenes() {
    // Static, so that the span returned here, and the pointers that `findGalleryScene` takes from
    // it, stay valid after the call.
    static constexpr GalleryScene scenes[] = {
        {"smoke", "a plume that shadows itself, as atmosphere", 6, buildSmokeScene},
        {"fire", "flames that light their smoke and the floor, as a primitive", 6, buildFireScene},
        {"liquid", "an isosurface, trimmed by a cutter", 6, buildLiquidScene},
        {"motion", "one cache: plain, displaced and motion-blurred", 10, buildMotionScene},
        {"instances", "many copies, found through the volume tree", 6, buildInstancesScene},
        {"foam", "particles as merged spheres", 4, buildFoamScene},
        {"bubbles", "particles as bubbles that mirror and refract the sea, as a primitive", 8,
         buildBubblesScene},
        {"fountain", "particles as spheres for the drops, and as points for the mist", 4, buildFountainScene},
        {"fog", "particles splatted into a grid", 3, buildFogScene},
    };
    return scenes;
}

const GalleryScene* findGalleryScene(std::string_view name) {
    // The whole name has to match, case included: "Fire" finds nothing.
    const auto found = std::ranges::find(galleryScenes(), name, &GalleryScene::name);
    return found == galleryScenes().end() ? nullptr : &*found;
}

} // namespace standin

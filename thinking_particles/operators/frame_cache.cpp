/*
 * Loads simulator frames on demand and keeps one entry per node for a single scene time, in one
 * global cache. Asking for another time first releases every frame, so pointers obtained earlier
 * must not be kept across such a call.
 */
#include "thinking_particles/operators/frame_cache.h"

#include "platform/simulator/cache_access.h"

FrameCache frameCache;

ZorvaneFrameData* FrameCache::getCachedFrame(Ticks sceneTime, const INode& node) {
    if (sceneTime != cachedTime) {
        release();
        cachedTime = sceneTime;
    }
    const Entry* known = std::ranges::find(entries, node.handle(), &Entry::nodeHandle);
    if (known != entries.end()) return loader ? known->frame : nullptr;
    // The entry is made before loading, so a frame is never loaded without a place from which
    // release can give it back.
    if (!entries.appendOrKeep({node.handle(), nullptr})) return nullptr;
    return entries.last().frame = load(node);
}

ZorvaneFrameData* FrameCache::load(const INode& node) const {
    constexpr auto client = SimulatorCacheAccess::Client::particleOperators;
    auto* simulator = findInterface<SimulatorCacheAccess>(baseObjectOf(&node));
    if (!simulator || !loader) return nullptr;

    ZorString path;
    simulator->getCachePath(path, client);
    float fade = 0.0f;
    int32_t nextFrame = 0;
    // Whole division turns ticks into a frame index: at 160 ticks per frame, 850 gives frame 5.
    const int frameIndex =
        simulator->getCacheTime(cachedTime, client, &fade, &nextFrame) / GetTicksPerFrame();

    ZorvaneFrameData* frame = nullptr;
    const int result = loader->loadFrame(&frame, frameIndex, path.ptr(), /*reserved=*/0, /*withGrids=*/true,
                                         /*failFast=*/true, /*exactFrameOnly=*/false, /*headerOnly=*/false,
                                         /*isPrivate=*/false);
    return result == FrameLoader::loaded ? frame : nullptr;
}

void FrameCache::release() {
    for (const Entry& entry : entries)
        if (entry.frame && loader) loader->releaseFrame(entry.frame);
    entries.clear();
    cachedTime = noTime;
}

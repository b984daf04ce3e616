// The loader's tear-down. The main plug-in links it too, so it depends on nothing but the registry.
#include "cache/loader/frame_loader.h"

#include "cache/frame/registry.h"

#include <utility>

void CacheFrameLoader::releaseResult() {
    releaseFrameData(std::exchange(resultFrame, nullptr));
    sourceFrame = nullptr;
}

void CacheFrameLoader::releaseFrames() {
    releaseResult();
    releaseBlendPair();
    currentTime = noCacheTime;
}

void CacheFrameLoader::releaseBlendPair() {
    releaseFrameData(std::exchange(frameA, nullptr));
    releaseFrameData(std::exchange(frameB, nullptr));
    clearBlendBuffers();
}

void CacheFrameLoader::clearBlendBuffers() {
    for (Vector*& matches : blendSources) RuxUtils::heapFree(std::exchange(matches, nullptr));
    blendValid = false;
}

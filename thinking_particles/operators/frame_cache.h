#pragma once

#include "platform/host/node.h"
#include "platform/simulator/frame_loader.h"

/// The frames that the simulators show at one scene time. All operators share it, without a lock.
class FrameCache {
public:
    /// The node's frame, which lasts until another time is asked for or the cache is released. Null without
    /// a loader, for a node that is no simulator, and when loading fails; that too is remembered.
    ZorvaneFrameData* getCachedFrame(Ticks sceneTime, const INode& node);
    /// Gives the frames back to the loader, or without one forgets them.
    void release();

    /// The main plug-in's; may be null.
    FrameLoader* loader = nullptr;

private:
    struct Entry {
        uint32_t nodeHandle;
        ZorvaneFrameData* frame;
    };

    ZorvaneFrameData* load(const INode& node) const;

    Ticks cachedTime = noTime;
    ZorArray<Entry> entries;
};

extern FrameCache frameCache;

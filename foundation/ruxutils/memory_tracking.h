#pragma once

#include "foundation/ruxutils/thread_data.h"

#include <atomic>

namespace RuxUtils {

/// Offers the renderer's tracker the tag names of a main thread and of a list of workers. It is
/// registered with the tracker for as long as it lives.
class MemoryTrackedDefaultImpl final : public MemoryTrackerTagDataProvider, public MainThreadTagDataProvider {
public:
    /// `workerList` must outlive this object. `memoryTracker` may be null.
    MemoryTrackedDefaultImpl(WorkerList& workerList, MemoryTracker* memoryTracker);
    ~MemoryTrackedDefaultImpl();

    /// False when there was no memory for the maps.
    bool isValid() const { return tagNames.isValid() && mergedNames.isValid(); }

    bool attachMainThread() override;
    bool detachMainThread() override;
    bool isMainThreadAttached() override { return attached; }
    bool isMainThreadCurrent() override;
    void collectTagNames(TagMap* out) override;

    /// Gathers the names of all the threads and hands them to the tracker, if there is one.
    void reportTagNames();

private:
    void gatherTagNames();
    void reportMergedNames();

    WorkerList& workers;
    MemoryTracker* const tracker;
    std::atomic<bool> attached = false;
};

} // namespace RuxUtils

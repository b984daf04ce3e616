#pragma once

#include <cstdint>

namespace RuxUtils {

class TagMap;
struct ThreadTagDataProvider;

/// What the renderer books a thread's allocations to. Only the renderer looks inside.
struct TagArea {
    uint64_t words[2] = {};
};

/// How the renderer's tracker reaches the tag names that a group of threads has met.
class MemoryTrackerTagDataProvider {
public:
    /// Makes the calling thread the group's main thread. False when the group has one already, or
    /// the thread has a memory record of any kind.
    virtual bool attachMainThread() = 0;
    /// For the main thread. False when none was attached.
    virtual bool detachMainThread() = 0;
    virtual bool isMainThreadAttached() = 0;
    /// Whether the calling thread is the attached one.
    virtual bool isMainThreadCurrent() = 0;
    /// Adds to `out` every name that any of the threads has met, as far as memory allows.
    virtual void collectTagNames(TagMap* out) = 0;

protected:
    ~MemoryTrackerTagDataProvider() = default;
};

/// The renderer's account of what its memory is used for.
class MemoryTracker {
public:
    virtual ~MemoryTracker() = default;

    virtual void registerProvider(MemoryTrackerTagDataProvider* provider) = 0;
    virtual void unregisterProvider(MemoryTrackerTagDataProvider* provider) = 0;
    /// Takes note of names that their provider is about to forget.
    virtual void addTagNames(const TagMap* names) = 0;
};

/// Null when the renderer does not track its memory.
MemoryTracker* getGlobalMemoryTracker();

} // namespace RuxUtils

/// The per-thread side of the renderer's memory API.
extern "C" {
/// These two enclose a thread's use of the API.
void ruxallocInitializeForCurrentThread();
void ruxallocTerminateForCurrentThread();

/// Copies the calling thread's current tag.
void ruxallocGetTag(RuxUtils::TagArea* tag);

/// Lends the renderer a record for the calling thread; two nulls take it back.
void ruxallocSetMemoryDataForCurrentThread(RuxUtils::ThreadTagDataProvider* record, RuxUtils::TagArea* tag);
RuxUtils::ThreadTagDataProvider* ruxallocGetMemoryDataForCurrentThread();

bool ruxallocGetDefaultAllocationsEnable();
void ruxallocSetDefaultAllocations(bool enable);
}

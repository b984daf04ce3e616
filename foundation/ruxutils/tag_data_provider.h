#pragma once

#include "foundation/ruxutils/memory_tracker.h"
#include "foundation/ruxutils/sync.h"
#include "foundation/ruxutils/tag_map.h"

#include <cstddef>

namespace RuxUtils {

/// A thread's memory record. The renderer reads and writes it, under its lock, while it is lent.
struct ThreadTagDataProvider {
    CriticalSection memoryLock{CriticalSection::spinning};
    /// The tags that the thread has met.
    TagMap tagNames;
    TagArea tag;

    /// Lends the record to the renderer as the calling thread's.
    void lendToRenderer() {
        const CriticalSectionLock lock(memoryLock);
        ruxallocSetMemoryDataForCurrentThread(this, &tag);
    }

    void takeBackFromRenderer() {
        const CriticalSectionLock lock(memoryLock);
        ruxallocSetMemoryDataForCurrentThread(nullptr, nullptr);
    }

    /// Has the record's thread book its allocations as the calling thread does.
    void adoptCurrentTag() {
        const CriticalSectionLock lock(memoryLock);
        ruxallocGetTag(&tag);
    }
};
static_assert(offsetof(ThreadTagDataProvider, tagNames) == 40 && offsetof(ThreadTagDataProvider, tag) == 72);

/// The main thread's record. Its lock is taken after any other thread's.
struct MainThreadTagDataProvider : ThreadTagDataProvider {
    /// The names gathered from all the threads.
    TagMap mergedNames;

    /// Moves the names of `record`, which may be this one, into the merged map.
    void gatherFrom(ThreadTagDataProvider& record) {
        const CriticalSectionLock theirs(record.memoryLock);
        const CriticalSectionLock ours(memoryLock);
        record.tagNames.moveInto(mergedNames);
    }
};

} // namespace RuxUtils

/*
 * Collects the tag names met by the main thread and the workers into one merged map, which is then
 * copied to a caller or handed to the tracker. Attaching makes this object the calling thread's
 * memory record, and detaching undoes that on the same thread. Where the list's lock and
 * `memoryLock` are both held, the list's lock is taken first.
 */
#include "foundation/ruxutils/memory_tracking.h"

namespace RuxUtils {

MemoryTrackedDefaultImpl::MemoryTrackedDefaultImpl(WorkerList& workerList, MemoryTracker* memoryTracker)
    : workers(workerList), tracker(memoryTracker) {
    adoptCurrentTag();
    if (tracker) tracker->registerProvider(this);
}

MemoryTrackedDefaultImpl::~MemoryTrackedDefaultImpl() {
    detachMainThread();
    if (tracker) tracker->unregisterProvider(this);
}

bool MemoryTrackedDefaultImpl::attachMainThread() {
    if (attached || ruxallocGetMemoryDataForCurrentThread()) return false;
    // The maps are emptied below, so names from an earlier main thread must reach the tracker now.
    if (tracker) {
        gatherFrom(*this);
        reportMergedNames();
    }

    const CriticalSectionLock lock(memoryLock);
    // Two threads can both pass the unlocked test at the top; the exchange lets one of them
    // through.
    if (attached.exchange(true)) return false;
    tagNames.reset();
    mergedNames.reset();
    tag = {};
    adoptCurrentTag();
    ruxallocInitializeForCurrentThread();
    lendToRenderer();
    return true;
}

bool MemoryTrackedDefaultImpl::detachMainThread() {
    const CriticalSectionLock lock(memoryLock);
    // A second detach stops here, so the destructor may call this whether or not a thread is
    // attached.
    if (!attached.exchange(false)) return false;
    takeBackFromRenderer();
    ruxallocTerminateForCurrentThread();
    return true;
}

bool MemoryTrackedDefaultImpl::isMainThreadCurrent() {
    return attached && ruxallocGetMemoryDataForCurrentThread() == this;
}

void MemoryTrackedDefaultImpl::collectTagNames(TagMap* out) {
    gatherTagNames();
    const CriticalSectionLock lock(memoryLock);
    mergedNames.copyInto(*out);
}

void MemoryTrackedDefaultImpl::reportTagNames() {
    if (!tracker) return;
    gatherTagNames();
    reportMergedNames();
}

void MemoryTrackedDefaultImpl::gatherTagNames() {
    gatherFrom(*this);
    // A worker is deleted only after it has left the list, so the list's lock keeps it alive.
    const CriticalSectionLock lock(workers.lock);
    workers.slots.forEach([this](ThreadData* worker) {
        // A slot can be null.
        if (worker && worker->state() != ThreadData::State::exited) gatherFrom(*worker);
    });
}

void MemoryTrackedDefaultImpl::reportMergedNames() {
    const CriticalSectionLock listLock(workers.lock);
    const CriticalSectionLock mainLock(memoryLock);
    tracker->addTagNames(&mergedNames);
}

} // namespace RuxUtils

/*
 * Keeps the current allocation tag of each thread and a register of the providers of tag data.
 * What belongs to a thread is thread_local and needs no lock, while the tracker shared by all
 * threads guards its set and its names with a mutex. enterTag sets the thread's tag and files the
 * name in the thread's record, if it has one. Names reach the tracker through addTagNames and stay
 * until takeReportedTagNames fetches them.
 */
#include "standin/renderer/memory_tags.h"

#include "foundation/ruxutils/tag_data_provider.h"

#include <atomic>
#include <mutex>
#include <set>
#include <utility>

namespace {

using RuxUtils::MemoryTrackerTagDataProvider;
using RuxUtils::TagArea;
using RuxUtils::ThreadTagDataProvider;

// `record` and `lentTag` are borrowed, so the lender keeps them alive until it replaces them or
// sets them to null.
struct ThreadState {
    ThreadTagDataProvider* record = nullptr;
    TagArea* lentTag = nullptr;
    TagArea ownTag;
    bool defaultAllocations = false;

    // A lent area hides the thread's own tag without changing it, so the own tag counts again once
    // the loan ends.
    TagArea& tag() { return lentTag ? *lentTag : ownTag; }
};

thread_local ThreadState thisThread;
// Counts calls, not distinct threads: a thread that initializes twice needs two terminations.
std::atomic<int> initializedCount;

struct Tracker final : RuxUtils::MemoryTracker {
    void registerProvider(MemoryTrackerTagDataProvider* provider) override {
        const std::scoped_lock lock(mutex);
        providers.insert(provider);
    }

    void unregisterProvider(MemoryTrackerTagDataProvider* provider) override {
        const std::scoped_lock lock(mutex);
        providers.erase(provider);
    }

    void addTagNames(const RuxUtils::TagMap* names) override {
        const std::scoped_lock lock(mutex);
        names->forEach([this](uint64_t tag, const RuxoStringRef& name) {
            // Copies the text, so the caller's map may go afterwards. A later name for the same
            // tag replaces the earlier one.
            reportedNames[tag] = name.empty() ? "" : name.text();
        });
    }

    std::mutex mutex;
    // As a set, it holds a provider that registers twice only once, and one unregistration removes
    // it.
    std::set<MemoryTrackerTagDataProvider*> providers;
    std::map<uint64_t, std::string> reportedNames;
} tracker;

} // namespace

RuxUtils::MemoryTracker* RuxUtils::getGlobalMemoryTracker() {
    return &tracker;
}

void ruxallocInitializeForCurrentThread() {
    // Relaxed is enough, as no other data is published through the counter.
    initializedCount.fetch_add(1, std::memory_order_relaxed);
}

void ruxallocTerminateForCurrentThread() {
    initializedCount.fetch_sub(1, std::memory_order_relaxed);
}

void ruxallocGetTag(TagArea* tag) {
    *tag = thisThread.tag();
}

void ruxallocSetMemoryDataForCurrentThread(ThreadTagDataProvider* record, TagArea* tag) {
    thisThread.record = record;
    thisThread.lentTag = tag;
}

ThreadTagDataProvider* ruxallocGetMemoryDataForCurrentThread() {
    return thisThread.record;
}

bool ruxallocGetDefaultAllocationsEnable() {
    return thisThread.defaultAllocations;
}

void ruxallocSetDefaultAllocations(bool enable) {
    thisThread.defaultAllocations = enable;
}

namespace standin::memory {

void enterTag(uint64_t tag, const char* name) {
    thisThread.tag() = {{tag, 0}};
    // Without a record the tag still takes effect, and only its name is dropped.
    if (!thisThread.record) return;
    // This is the record's own lock, since the names are written there and not in the tracker.
    const RuxUtils::CriticalSectionLock lock(thisThread.record->memoryLock);
    thisThread.record->tagNames.assign(tag, RuxoStringRef(name));
}

uint64_t currentTag() {
    return thisThread.tag().words[0];
}

int initializedThreads() {
    return initializedCount;
}

int registeredProviders() {
    const std::scoped_lock lock(tracker.mutex);
    return int(tracker.providers.size());
}

std::map<uint64_t, std::string> takeReportedTagNames() {
    const std::scoped_lock lock(tracker.mutex);
    // Fetches and empties under one lock, so a name reported meanwhile lands in the fresh map and
    // is not lost.
    return std::exchange(tracker.reportedNames, {});
}

} // namespace standin::memory

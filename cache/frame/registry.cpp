/*
 * Keeps the loaded frames in a shared list and counts their holders. Registering lists a frame
 * with one reference or raises the count of a listed one; releasing lowers it until the frame is
 * unlisted and deleted. Both hold the registry lock from the lookup to the last change.
 */
#include "cache/frame/registry.h"

#include "cache/frame/frame_data.h"
#include "foundation/zorutils/log.h"

#include <algorithm>

using RuxUtils::CriticalSectionLock;

namespace {

std::atomic<FrameDataArray*> givenList = nullptr;

/// Never destroyed: when the module unloads, the import libraries that its frames need may be gone.
FrameDataArray* ownList() {
    alignas(FrameDataArray) static std::byte storage[sizeof(FrameDataArray)];
    static FrameDataArray* const list = new (storage) FrameDataArray;
    return list;
}

void logCountChange(const char* change, const ZorvaneFrameData& frame) {
    logMessage("ZorvaneFrameData refCount%s %08X %d, I:%d, %s\n", change,
               static_cast<unsigned>(reinterpret_cast<uintptr_t>(&frame)), frame.refCount,
               frame.flags.has(FrameFlag::headerOnly), frame.path.ptr());
}

} // namespace

FrameDataArray::~FrameDataArray() {
    for (int i = count() - 1; i >= 0; --i) {
        const ZorvaneFrameData* frame = (*this)[i];
        logMessage("[WARNING] Zorvane cache file not released %d ref:%d\n", frame->frameNumber,
                   frame->refCount);
        delete frame;
    }
}

void setFrameDataArray(FrameDataArray* frames) {
    givenList = frames;
}

FrameDataArray* getFrameDataArray() {
    // One load serves both the test and the result, so a concurrent switch of lists cannot make
    // this return null.
    FrameDataArray* const given = givenList;
    return given ? given : ownList();
}

RuxUtils::CriticalSection& getFrameRegistryLock() {
    static RuxUtils::CriticalSection lock;
    return lock;
}

ZorvaneFrameData* registerFrameData(ZorvaneFrameData* frame, bool addAsNew) {
    if (!frame) return nullptr;
    const CriticalSectionLock lock(getFrameRegistryLock());
    FrameDataArray& frames = *getFrameDataArray();
    // With addAsNew the search is skipped, so the frame must not be listed yet: a second entry
    // would outlast the deleted frame.
    if (!addAsNew && std::ranges::find(frames, frame) != frames.end()) {
        ++frame->refCount;
        logCountChange("++", *frame);
        return frame;
    }
    // The count is set only after the append, so a failure leaves the frame as it was.
    if (!frames.appendOrKeep(frame)) return nullptr;
    frame->refCount = 1;
    logCountChange("=1", *frame);
    return frame;
}

ZorvaneFrameData* registerNewFrame(std::unique_ptr<ZorvaneFrameData> frame) {
    // On failure the unique_ptr still owns the frame and deletes it.
    return registerFrameData(frame.get(), true) ? frame.release() : nullptr;
}

void releaseFrameData(ZorvaneFrameData* frame) {
    if (!frame) return;
    const CriticalSectionLock lock(getFrameRegistryLock());
    FrameDataArray& frames = *getFrameDataArray();
    const auto entry = std::ranges::find(frames, frame);
    if (entry == frames.end()) return;

    --frame->refCount;
    logCountChange("--", *frame);
    if (frame->refCount > 0) return;
    frames.removeUnordered(static_cast<int>(entry - frames.begin()));
    delete frame;
    // Nothing else frees the buffer of the module's own list.
    if (frames.empty()) frames.clear();
}

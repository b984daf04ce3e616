#include "cache/loader/frame_loader.h"

#include "cache/frame/frame_data.h"
#include "cache/frame/registry.h"
#include "foundation/ruxutils/heap_watch.h"
#include "foundation/zorutils/enum_files.h"

#include <utility>

namespace {

/// Counts up and returns a registered frame that was read from the file as it is now, or returns null.
ZorvaneFrameData* shareFrame(const ZorString& file, const FrameRequest& request, bool acceptsFullFrame) {
    const int64_t modificationTime = RuxUtils::getFileModificationTime(file.ptr());
    const RuxUtils::CriticalSectionLock lock(getFrameRegistryLock());
    for (ZorvaneFrameData* frame : *getFrameDataArray()) {
        // The flag comes first: the holder of a private frame may be changing the rest.
        if (frame->flags.has(FrameFlag::isPrivate)) continue;
        const bool suits = frame->flags.has(FrameFlag::headerOnly) ? request.headerOnly : acceptsFullFrame;
        if (suits && frame->path == file && frame->mappingText == request.mappingText &&
            frame->fileModTime == modificationTime)
            return registerFrameData(frame);
    }
    return nullptr;
}

/// Reads and registers a frame; `frame` stays null on failure.
ReadResult readFrame(ZorvaneFrameData*& frame, const ZorString& file, double frameIndex,
                     const FrameRequest& request, bool makePrivate) {
    std::unique_ptr<ZorvaneFrameData> fresh(new ZorvaneFrameData);
    if (!fresh) return ReadResult::tuvOutOfMemory;
    const ReadResult result =
        fresh->loadFile(file.ptr(), request.mappingText, frameIndex, request.failFast, request.headerOnly);
    if (result != ReadResult::ok) return result;

    fresh->flags.set(FrameFlag::isPrivate, makePrivate);
    fresh->mappingText = request.mappingText;
    // Under a shortened text the frame would be shared with requests for another mapping.
    if (fresh->mappingText != request.mappingText) return ReadResult::tuvOutOfMemory;
    frame = registerNewFrame(std::move(fresh));
    return frame ? ReadResult::ok : ReadResult::tuvOutOfMemory;
}

/// Marks a frame as private unless somebody else holds it.
bool claimIfSoleHolder(ZorvaneFrameData& frame) {
    const RuxUtils::CriticalSectionLock lock(getFrameRegistryLock());
    if (frame.refCount == 1) frame.flags.set(FrameFlag::isPrivate);
    return frame.flags.has(FrameFlag::isPrivate);
}

} // namespace

ZorString CacheFrameLoader::findFile(const FrameRequest& request, int frameIndex) {
    using namespace ZorvaneEnum;
    EnumFiles search(frameIndex, request.exactFrameOnly ? FrameMatch::exact : FrameMatch::nearest);
    search.enumerate(request.path, request.exactFrameOnly ? ListMode::requestedFrame : ListMode::allFrames);
    return search.bestPath();
}

/// Puts the frame, with a reference of its own, or null in `slot`. Without `releaseOld` the frame that was
/// there is the caller's to release.
ReadResult CacheFrameLoader::loadOrShareFrame(ZorvaneFrameData*& slot, int frameIndex,
                                              const FrameRequest& request, bool releaseOld,
                                              bool makePrivate) {
    const ZorString file = findFile(request, frameIndex);
    // A full frame taken for its header would later answer a full request without having been smoothed.
    const bool acceptsFullFrame = !request.headerOnly || smoothMask == 0;
    ZorvaneFrameData* shared =
        file.empty() || makePrivate ? nullptr : shareFrame(file, request, acceptsFullFrame);

    // The old frame goes after the search, which may find it, and before the read, which needs its memory.
    ZorvaneFrameData* old = std::exchange(slot, shared);
    if (releaseOld) releaseFrameData(old);
    if (shared) return ReadResult::ok;
    return file.empty() ? ReadResult::notOpened : readFrame(slot, file, frameIndex, request, makePrivate);
}

/// Replaces `resultFrame`, which came from a file, by a private reading of that file, or by null.
ReadResult CacheFrameLoader::reloadResultPrivately() {
    const RuxUtils::HeapWatch heap;
    const ZorvaneFrameData& held = *resultFrame;
    const FrameRequest request{.mappingText = held.mappingText.ptr(),
                               .headerOnly = held.flags.has(FrameFlag::headerOnly)};
    ZorvaneFrameData* own = nullptr;
    const ReadResult result = readFrame(own, held.path, held.headerBlock.frameTime, request, true);
    releaseResult();
    resultFrame = sourceFrame = own;
    if (!own) lastErrorCode = result;
    // As with a request, a shortage is told of, and what it may have spoilt is read anew next time.
    if (heap.ranShort()) noteShortage({.cacheTime = currentTime, .path = path.ptr()});
    return result;
}

bool CacheFrameLoader::makeResultPrivate() {
    return resultFrame && (claimIfSoleHolder(*resultFrame) || reloadResultPrivately() == ReadResult::ok);
}

/*
 * Answers requests for a frame at a given time and keeps the result for the next request.
 * loadFrame chooses one file frame or a pair to blend, and returns unchanged if the held frame, or
 * the last remembered error, already answers. Otherwise it loads, then notes the time and path,
 * which the next comparison depends on.
 */
#include "cache/loader/frame_loader.h"

#include "cache/frame/frame_data.h"
#include "cache/loader/empty_frame.h"
#include "foundation/ruxutils/heap_watch.h"
#include "foundation/zorutils/frame_file_name.h"
#include "foundation/zorutils/log.h"

namespace {

ReadResult loadEmptyFrame(ZorvaneFrameData*& slot, const FrameRequest& request) {
    if (!makeEmptyFrame(slot, request.size, request.cellSize, request.unitCells))
        return ReadResult::notOpened;
    if (!request.unitCells) slot->swapYZAxes(ZorvaneFrameData::yRow);
    return ReadResult::ok;
}

} // namespace

FrameLoadCode failedReadCode(ReadResult failure) {
    // Other failures, including a broken file or a lack of memory, count as nothing loaded.
    return failure == ReadResult::noFooter ? FrameLoadCode::damagedFile : FrameLoadCode::nothingLoaded;
}

FrameLoadResult CacheFrameLoader::loadFrame(const FrameRequest& request) {
    const RuxUtils::HeapWatch heap;
    const FrameChoice choice = chooseFrames(request);
    // With a frame held, the request is compared with that frame; without one, with the last
    // error, so a file that failed is not read again for the same request.
    if (resultFrame ? keepsHeldFrame(request, choice) : repeatsLastError(request))
        return {FrameLoadCode::unchanged};

    FrameLoadResult result =
        choice.blends ? blendFrames(request, choice) : loadPlainFrame(request, choice.first);
    if (resultFrame) noteSuccess(request);
    // Must come after noteSuccess, which sets the path that noteShortage empties.
    if (heap.ranShort()) noteShortage(request);
    return result;
}

CacheFrameLoader::FrameChoice CacheFrameLoader::chooseFrames(const FrameRequest& request) const {
    constexpr double leastFraction = 0.00001;
    const double frame = static_cast<double>(request.cacheTime) / request.ticksPerFrame;
    // With 160 ticks per frame, time 400 is frame 2.5: frames 2 and 3 are blended with t = 0.5.
    // Rounding down also suits negative times, where -0.5 lies between -1 and 0. noCacheTime gets
    // no fraction, so it asks for no blend in time.
    const double fraction = request.cacheTime == noCacheTime ? 0.0 : frame - std::floor(frame);
    const int first = saturateToInt(std::floor(frame));

    // A tiny fraction counts as a whole frame, so rounding errors do not cost a second file.
    if (fraction > leastFraction) {
        const BlendMode mode = request.headerOnly ? headerOnlyBlend : request.blendMode;
        return {.first = first,
                .blends = true,
                .second = first + 1,
                .t = static_cast<float>(fraction),
                .mode = mode};
    }
    // Reached only for whole frames; a negative fadeFraction means that there is no fade.
    if (fadeFraction >= 0.0f) {
        const BlendMode mode = request.headerOnly ? headerOnlyBlend : loopFadeBlend;
        return {.first = first, .blends = true, .second = fadeFrame, .t = fadeFraction, .mode = mode};
    }
    return {.first = first};
}

/// Whether the held frame answers the request. It also answers other times than its own when they come
/// down to the same single file.
bool CacheFrameLoader::keepsHeldFrame(const FrameRequest& request, const FrameChoice& choice) {
    if (path != request.path || resultFrame->mappingText != request.mappingText) return false;
    // A full frame can answer a header-only request, but not the other way round.
    if (resultFrame->flags.has(FrameFlag::headerOnly) && !request.headerOnly) return false;
    if (request.cacheTime == currentTime) return true;
    if (request.cacheTime == noCacheTime) return false;

    const auto isHeld = [&](int frameIndex) { return resultFrame->path == findFile(request, frameIndex); };
    // Without a frame token the path is the same file at all times. With one, a blend of frames 2
    // and 3 needs no load only if both are found as the held file.
    const bool isSameFile =
        !hasFrameToken(request.path) ||
        (!request.exactFrameOnly && isHeld(choice.first) && (!choice.blends || isHeld(choice.second)));
    // Taking over the time lets the next request for it match without looking for files.
    if (isSameFile) currentTime = request.cacheTime;
    return isSameFile;
}

bool CacheFrameLoader::repeatsLastError(const FrameRequest& request) const {
    return request.cacheTime == lastErrorTime && lastErrorPath == request.path &&
           lastErrorMapping == request.mappingText;
}

FrameLoadResult CacheFrameLoader::loadPlainFrame(const FrameRequest& request, int frameIndex) {
    // The pair goes last, since one of its frames may be the one that is asked for.
    const bool hasFile = request.path && *request.path;
    const ReadResult result =
        hasFile ? loadOrShareFrame(resultFrame, frameIndex, request, true, isSmoothing(request))
                : loadEmptyFrame(resultFrame, request);
    releaseBlendPair();
    sourceFrame = resultFrame;
    if (result != ReadResult::ok) {
        storeLoadError(result, request);
        return {failedReadCode(result)};
    }

    if (isSmoothing(request)) smoothFrame();
    if (!request.headerOnly)
        logMessage("frame loaded %s, %d \n", hasFile ? request.path : "", request.cacheTime);
    return {FrameLoadCode::loaded};
}

void CacheFrameLoader::noteSuccess(const FrameRequest& request) {
    currentTime = request.cacheTime;
    path = request.path;
    // A frame that others can see has this text already.
    if (resultFrame->mappingText != request.mappingText) resultFrame->mappingText = request.mappingText;
    lastErrorCode = ReadResult::ok;
    // A header-only success does not show that a full read would work, so the time, path and
    // mapping of the last error stay.
    if (request.headerOnly) return;
    lastErrorTime = noCacheTime;
    lastErrorPath = "";
    lastErrorMapping = "";
}

/// What was loaded, or found missing, may be the shortage's doing, so it answers no later request.
void CacheFrameLoader::noteShortage(const FrameRequest& request) {
    logMessage("[WARNING] Out of memory while loading %s, %d. The frame may be missing or incomplete.\n",
               request.path ? request.path : "", request.cacheTime);
    // With both paths empty, the next request for a file matches neither the held frame nor the
    // last error, and is loaded again.
    path.truncate(0);
    lastErrorPath.truncate(0);
}

/// A missing library or file may yet turn up, so those two failures are not remembered.
void CacheFrameLoader::storeLoadError(ReadResult code, const FrameRequest& request) {
    releaseResult();
    // notOpened also comes from loadEmptyFrame, so a refused grid size is tried again each time.
    // The result has been released by then in any case.
    if (code == ReadResult::libraryMissing || code == ReadResult::notOpened) return;
    lastErrorCode = code;
    lastErrorTime = request.cacheTime;
    lastErrorPath = request.path;
    lastErrorMapping = request.mappingText;
}

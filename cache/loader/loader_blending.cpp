#include "cache/loader/frame_loader.h"

#include "cache/frame/frame_data.h"
#include "cache/frame/registry.h"
#include "cache/process/frame_blend.h"
#include "foundation/zorutils/log.h"

#include <utility>

FrameLoadResult CacheFrameLoader::blendFrames(const FrameRequest& request, const FrameChoice& choice) {
    // The old frames are kept until the new ones are there, which may be the same.
    ZorvaneFrameData* const oldA = frameA;
    ZorvaneFrameData* const oldB = frameB;
    const ReadResult resultA = loadOrShareFrame(frameA, choice.first, request, false, false);
    const ReadResult resultB = loadOrShareFrame(frameB, choice.second, request, false, false);
    if (frameA != oldA || frameB != oldB) clearBlendBuffers();
    releaseResult();
    releaseFrameData(oldA);
    releaseFrameData(oldB);

    if (frameA && frameB) return blendHeldPair(request, choice);
    if (frameA || frameB) return showUnblended(request, frameA ? frameA : frameB, {FrameLoadCode::loaded});
    const bool areDamaged = resultA == ReadResult::noFooter && resultB == ReadResult::noFooter;
    return {areDamaged ? FrameLoadCode::damagedFile : FrameLoadCode::nothingLoaded};
}

FrameLoadResult CacheFrameLoader::blendHeldPair(const FrameRequest& request, const FrameChoice& choice) {
    FrameLoadResult result = makeBlendedFrame(choice);
    if (result.code == FrameLoadCode::blendFailed) {
        logMessage("[ERROR] Frame Blending failed, will use just one of the caches: %s\n",
                   result.message.ptr());
        return showUnblended(request, frameA, std::move(result));
    }
    if (result.code == FrameLoadCode::missingIds) {
        logMessage("[WARNING] Frame Blending - particle systems can't blend due to missing ID channel: %s\n",
                   result.message.ptr());
    }
    if (result.code == FrameLoadCode::missingVelocity)
        clearBlendBuffers();
    else
        blendValid = true;

    sourceFrame = frameA;
    if (isSmoothing(request)) smoothFrame();
    return result;
}

/// Registers the blend of the held pair as `resultFrame`, which stays null when the blend fails.
FrameLoadResult CacheFrameLoader::makeBlendedFrame(const FrameChoice& choice) {
    std::unique_ptr<ZorvaneFrameData> blended(new ZorvaneFrameData);
    if (!blended) return blendOutOfMemory("the blended frame");
    FrameLoadResult result = blendFrameData(*frameA, *frameB, *blended, choice.t, choice.mode, blendSources);
    if (result.code == FrameLoadCode::blendFailed) return result;

    blended->flags.set(FrameFlag::headerOnly, choice.mode == headerOnlyBlend);
    blended->flags.set(FrameFlag::isPrivate);
    resultFrame = registerNewFrame(std::move(blended));
    return resultFrame ? result : blendOutOfMemory("the blended frame");
}

/// Moves `source`, one of the pair, to `resultFrame` and drops the other.
FrameLoadResult CacheFrameLoader::showUnblended(const FrameRequest& request, ZorvaneFrameData*& source,
                                                FrameLoadResult result) {
    resultFrame = sourceFrame = std::exchange(source, nullptr);
    releaseBlendPair();
    if (!isSmoothing(request)) return result;

    // Even for its sole holder the frame will not do: it may have derived its speed from unsmoothed grids.
    if (reloadResultPrivately() != ReadResult::ok) return {FrameLoadCode::nothingLoaded};
    smoothFrame();
    return result;
}

/*
 * Blends two cache frames into a new one. blendFrameData first settles whether the flow can be
 * followed, then lays both frames into a common box, blends particles and grids, and finally
 * merges times and descriptions. The stages share one Blend, whose channel mask shrinks as
 * channels prove unusable, so their order matters. A stage that fails ends the blend at once and
 * leaves the result half filled, for the caller to discard.
 */
#include "cache/process/frame_blend.h"

#include "cache/process/grid_blend.h"
#include "cache/process/liquid_rebuild.h"
#include "cache/process/particle_blend.h"
#include "foundation/ruxutils/files.h"
#include "foundation/zorutils/log.h"

using namespace GridChannels;

namespace {

/// Fetches what a mode that follows the flow needs. False when it cannot be followed.
bool fetchFlow(Blend& blend, GridBlend mode) {
    // The earlier frame's velocity is the one thing both flow modes can't do without; when it is
    // missing, blendFrameData goes on with linear blending.
    if (!blend.a.fetchVector(ChVelX)) {
        logMessage(
            "Frame Blending - could not expand the Grid Velocity channel, falling back to Interpolation!\n");
        return false;
    }
    if (mode != GridBlend::precise) return true;
    if (!blend.a.fetchVector(ChAdvOriginX))
        logMessage("Frame Blending - could not expand the Grid Advection Origin channel, blend quality may "
                   "suffer!\n");
    // These answers are ignored on purpose: BlendSource::vectorAt gives 0 for a channel that was
    // not fetched.
    blend.b.fetchVector(ChVelX);
    blend.b.fetchVector(ChAdvOriginX);
    return true;
}

/// Gives the result the box that covers both frames, and the frames their places in it.
BlendFailure alignGrids(Blend& blend) {
    constexpr float scaleTolerance = 0.001f;
    constexpr double largest = std::numeric_limits<int32_t>::max();
    const ZorvaneFrameData& a = blend.a.frame;
    const ZorvaneFrameData& b = blend.b.frame;
    // Leads from a cell of `a` through its position to a cell of `b`.
    const Transform aToB = a.transform.inverse().then(b.transform);
    // Cells of both frames must match in size, since the frames are laid over each other by whole
    // cells only. A scale 1% off moves the vector (1, 1, 1) by about 0.017, which is refused. The
    // negated comparison refuses NaN as well.
    if (!isFinite(aToB) || !(length(aToB.transformVector(Vector(1.0f)) - Vector(1.0f)) <= scaleTolerance))
        return FrameLoadResult{FrameLoadCode::blendFailed, "Blending frames with different scale"};

    const FrameLoadResult tooLarge{FrameLoadCode::blendFailed, "Blending frames that cover too many cells"};
    double cells = 1.0;
    for (int axis = 0; axis < 3; ++axis) {
        // The cell of `b` on which the first cell of `a` lies, rounded to a whole cell. For sizes
        // 10 and 8, a shift of 3 gives a box of 13 with `a` at 3 and `b` at 0; a shift of -3 gives
        // a box of 11 with `a` at 0 and `b` at 3.
        const double shift = std::floor(aToB.offset[axis] + 0.5f);
        const double size =
            std::max<double>(shift + a.resolution[axis], b.resolution[axis]) - std::min(shift, 0.0);
        // Must precede the casts below, because a double beyond the int32 range can't be
        // converted. The sums are made in double for the same reason.
        if (size > largest) return tooLarge;
        blend.a.offset[axis] = static_cast<int32_t>(std::max(shift, 0.0));
        blend.b.offset[axis] = static_cast<int32_t>(std::max(-shift, 0.0));
        blend.result.resolution[axis] = static_cast<int32_t>(size);
        cells *= size;
    }
    // Beyond that limit only frames that are nearly as large themselves are blended.
    const double ownCells =
        static_cast<double>(a.resolution.cellCount()) + static_cast<double>(b.resolution.cellCount());
    // A box of 2000 cells a side has 8e9 cells, above the int32 limit, and passes only if the two
    // frames together have at least that many.
    if (cells > std::max(largest, ownCells)) return tooLarge;

    blend.result.transform = a.transform;
    // Positions now map to blended cells, which are the cells of `a` moved by its offset.
    blend.result.transform.offset += blend.a.offset.toVector();
    return std::nullopt;
}

/// A bit for each channel that shows stored data, under the frame's mapping.
uint32_t shownChannels(const ZorvaneFrameData& frame) {
    uint32_t mask = 0;
    for (int channel = 0; channel < storedCount; ++channel) {
        const Enum stored = frame.storedChannelOf(channel);
        if (stored != ChNone && frame.hasStoredChannel(stored)) mask |= bit(channel);
    }
    return mask;
}

/// Gives the result a grid for each channel that takes part; one that a frame cannot decode drops out.
BlendFailure allocateGrids(Blend& blend) {
    for (int channel = 0; channel < storedCount; ++channel) {
        if (!blend.takesPart(channel)) continue;
        // Dropping the bit is no failure: later stages go by the mask and pass over the channel.
        if (!blend.a.fetch(channel) || !blend.b.fetch(channel))
            blend.channels &= ~bit(channel);
        else if (!blend.result.channels[channel].allocate(blend.result.resolution))
            return blendOutOfMemory(ZorString::format("grid channel %d", channel).ptr());
    }
    return std::nullopt;
}

BlendFailure blendGrids(Blend& blend, GridBlend mode, std::span<Vector*, storedCount> matches) {
    // Comes before the allocation, which serves only the channels that are still in the mask by
    // then.
    if (BlendFailure failure = rebuildLiquidGrids(blend)) return failure;
    if (BlendFailure failure = allocateGrids(blend)) return failure;
    if (blend.channels == 0) return std::nullopt;

    if (mode == GridBlend::precise)
        blendGridsByTracing(blend);
    else if (mode != GridBlend::velocity)
        blendGridsLinearly(blend);
    else if (!blendGridsByVelocity(blend, matches))
        return blendOutOfMemory("velocity blend buffers");
    return std::nullopt;
}

void mergeTimes(const ZorvaneFrameData& a, const ZorvaneFrameData& b, float t, ZorvaneFrameData& result) {
    // Each value is weighted on its own: times 10 and 12 at t = 0.25 give 10.5.
    for (double FrameHeaderBlock::*value :
         {&FrameHeaderBlock::frameTime, &FrameHeaderBlock::secondTime, &FrameHeaderBlock::blendedValue})
        result.headerBlock.*value = (1.0 - t) * (a.headerBlock.*value) + t * (b.headerBlock.*value);
    result.headerBlock.sequenceNumber = a.headerBlock.sequenceNumber;
    result.frameNumber =
        toIntOrLowest(mix(static_cast<float>(a.frameNumber), static_cast<float>(b.frameNumber), t));
    result.frameTimeStep = t * a.frameTimeStep;
}

// Halved so that the sum of two non-negative times fits in an int64. Dividing as unsigned keeps
// the half from being negative.
int64_t halfModificationTime(const ZorvaneFrameData& frame) {
    return static_cast<int64_t>(static_cast<uint64_t>(RuxUtils::getFileModificationTime(frame.path.ptr())) /
                                2);
}

void mergeDescriptions(const ZorvaneFrameData& a, const ZorvaneFrameData& b, float t,
                       ZorvaneFrameData& result) {
    // The bits from storedCount upwards, which shownChannels never sets; they are taken from the
    // frames' own masks instead.
    constexpr uint32_t unmappedBits = ~(bit(storedCount) - 1);
    result.channelMask =
        (shownChannels(a) & shownChannels(b)) | (a.channelMask & b.channelMask & unmappedBits);
    // The first two flags need both frames, while one header-only frame is enough to mark the
    // result. The loader's makeBlendedFrame afterwards sets headerOnly anew from the blend mode.
    result.flags = (a.flags & b.flags & Flags{FrameFlag::maskFlag, FrameFlag::timedByFile}) |
                   ((a.flags | b.flags) & FrameFlag::headerOnly);
    result.flushOnClose = a.flushOnClose;
    // With one side empty there is nothing to interpolate towards, so the result keeps the bounds
    // it had.
    if (!a.particleBounds.isEmpty() && !b.particleBounds.isEmpty()) {
        result.particleBounds = {mix(a.particleBounds.pmin, b.particleBounds.pmin, t),
                                 mix(a.particleBounds.pmax, b.particleBounds.pmax, t)};
    }
    result.infoText = a.infoText.empty() ? b.infoText : a.infoText;
    // A label and not a file that could be read again. The loader marks blended frames as private,
    // so the search for shared frames passes over them.
    result.path = ZorString::format("blend %.2f of %s + %s", t, a.path.ptr(), b.path.ptr());
    result.fileModTime = halfModificationTime(a) + halfModificationTime(b);
}

FrameLoadResult blendParticles(const Blend& blend, ParticleBlend mode) {
    if (mode != ParticleBlend::pairing && mode != ParticleBlend::selection) return {};
    FrameLoadResult result =
        mode == ParticleBlend::pairing ? blendParticlesByPairing(blend) : blendParticlesBySelection(blend);
    // The loader logs the message behind a heading, and the line break sets it on a line of its
    // own. A failure's message stays as it is.
    if (result.code != FrameLoadCode::blendFailed) result.message = ZorString("\n") + result.message;
    return result;
}

} // namespace

FrameLoadResult blendFrameData(ZorvaneFrameData& a, ZorvaneFrameData& b, ZorvaneFrameData& blended, float t,
                               BlendMode mode, std::span<Vector*, storedCount> blendSources) {
    Blend blend{BlendSource(a), BlendSource(b), blended, t};
    const bool followsFlow = mode.grids == GridBlend::velocity || mode.grids == GridBlend::precise;
    // Asked before the channels are chosen, because the answer may change the mode that blendGrids
    // gets.
    const bool lacksVelocity = followsFlow && !fetchFlow(blend, mode.grids);
    if (lacksVelocity) mode.grids = GridBlend::linear;

    if (BlendFailure failure = alignGrids(blend)) return *failure;
    // Without a grid blend the mask stays 0, though the box has been set by then.
    if (mode.grids != GridBlend::none) blend.channels = shownChannels(a) & shownChannels(b);

    FrameLoadResult result = blendParticles(blend, mode.particles);
    if (result.code == FrameLoadCode::blendFailed) return result;
    if (BlendFailure failure = blendGrids(blend, mode.grids, blendSources)) return *failure;
    if (!blended.setPlaceholderGridData()) return blendOutOfMemory("packedGridData");

    mergeTimes(a, b, t, blended);
    mergeDescriptions(a, b, t, blended);
    // Takes precedence over a code from the particles, whose message is kept. On this code
    // blendHeldPair clears the match buffers and leaves blendValid false, as the blend was not
    // made in the mode asked for.
    if (lacksVelocity) result.code = FrameLoadCode::missingVelocity;
    return result;
}

/*
 * Serves grid channels on demand and answers queries for their ranges and cells. `channels` holds
 * what callers see and `auxChannels` what was decoded or derived, with the frame's map linking the
 * two. `getChannel` takes the lock and lets `provideChannel` decode the stored grid, derive speed
 * from velocity or unpack colour, after which the visible channel shares the result.
 * `sampleChannels` and `readCellChannels` neither lock nor decode, so the channels they read must
 * have been provided before.
 */
#include "cache/frame/derived_grids.h"
#include "cache/frame/frame_data.h"
#include "cache/frame/packed_grids.h"
#include "grid/finite_values.h"
#include "grid/samplers.h"

#include <algorithm>

using namespace GridChannels;

namespace {

using Grid = GridChannelProxy<float>;

// A minimum above the maximum marks a range that is not known yet.
struct Range {
    float min = unsetMin<float>;
    float max = unsetMax<float>;

    /// A range with a NaN counts as known.
    bool isKnown() const { return !(min > max); }
};

/// A mapping can make a velocity channel show the speed, which must then not be derived from itself.
enum class SpeedDerivation { allowed, underWay };

bool isSlot(int channel) {
    return channel >= 0 && channel < slotCount;
}

bool isColor(int channel) {
    return (bit(channel) & colorMask) != 0;
}

// A VDB grid counts as having cells although its `cells` array is not what holds them.
bool hasCells(const Grid& grid) {
    return grid.present && (grid.data->isVdb || !grid.data->cells.empty());
}

// Once a grid is present its shared record decides; before that, the handle's own numbers do.
Range rangeOf(const Grid& grid) {
    return grid.present ? Range{grid.data->min, grid.data->max} : Range{grid.min, grid.max};
}

/// A record is written only when its range changes, for other handles may be reading it.
void setRange(Grid& grid, const Range& range) {
    // The grid must have a record. The handle is updated too, so that both give the same range.
    grid.min = range.min;
    grid.max = range.max;
    if (grid.data->min != range.min) grid.data->min = range.min;
    if (grid.data->max != range.max) grid.data->max = range.max;
}

Range measure(const GridChannelData<float>& grid) {
    Range range;
    if (grid.isVdb) {
        ReadVDBminMax(grid.vdbGrid, grid.vdbIndex, &range.min, &range.max);
        return range;
    }
    const FiniteValues found = findFiniteValues(grid.cells.span());
    return {found.min, found.max};
}

/// Lets an absent channel share its decoded grid, which takes the range that the file stored for it.
void showStoredGrid(ZorvaneFrameData& frame, int channel) {
    Grid& shown = frame.channels[channel];
    Grid& stored = frame.auxChannels[frame.storedChannelOf(channel)];
    if (shown.present || !stored.present) return;
    // The declared range has to be moved to the stored grid first, because the assignment below
    // replaces the whole handle, range included.
    if (const Range declared = rangeOf(shown); declared.isKnown()) setRange(stored, declared);
    shown = stored;
}

void showPackedColor(ZorvaneFrameData& frame) {
    expandPackedColor(frame);
    for (int channel = 0; channel < storedCount; ++channel) {
        if (isColor(frame.storedChannelOf(channel))) showStoredGrid(frame, channel);
    }
}

/// Makes the channel present if anything can. The caller holds the frame's lock.
bool provideChannel(ZorvaneFrameData& frame, int channel, SpeedDerivation derivation) {
    // This is a reference, so the checks of `shown.present` further down see what `showStoredGrid`
    // has changed meanwhile.
    const Grid& shown = frame.channels[channel];
    const Enum storedId = frame.storedChannelOf(channel);
    if (shown.present || storedId == ChNone) return shown.present;
    // Packed colour is never shown as such: asking for it fills the channels that map to red,
    // green and blue, and the request itself reports false.
    if (storedId == ChRGB32) {
        showPackedColor(frame);
        return false;
    }

    decodeStoredGrid(frame, storedId);
    if (storedId == ChSpeed && !frame.auxChannels[ChSpeed].present &&
        derivation == SpeedDerivation::allowed) {
        // If the map sends `ChVelX` to `ChSpeed`, the nested call arrives here with `underWay`,
        // skips this branch and returns false. The recursion thus ends after one level and the
        // speed stays absent.
        const auto provide = [&](int axis) { return provideChannel(frame, axis, SpeedDerivation::underWay); };
        if (provide(ChVelX) && provide(ChVelY) && provide(ChVelZ)) buildSpeedFromVelocity(frame);
    }
    showStoredGrid(frame, channel);
    // Unpacking is the fallback for a colour that has no grid of its own.
    if (!shown.present && isColor(storedId)) showPackedColor(frame);
    return shown.present;
}

} // namespace

Enum ZorvaneFrameData::storedChannelOf(int channel) const {
    // Speed and packed colour bypass the map.
    if (channel == ChSpeed || channel == ChRGB32) return static_cast<Enum>(channel);
    return channel >= 0 && channel < storedCount ? channelRemap[channel] : ChNone;
}

Grid& ZorvaneFrameData::getChannel(int channel) {
    // Clamping means there is always a slot to return, even for a bad index. Callers must check
    // `present`, as the outcome of `provideChannel` is not passed on.
    channel = std::clamp(channel, 0, slotCount - 1);
    const FrameLock::Scope locked(lock);
    provideChannel(*this, channel, SpeedDerivation::allowed);
    return channels[channel];
}

const float* ZorvaneFrameData::getChannelData(int channel) {
    if (!isSlot(channel)) return nullptr;
    // `getChannel` takes the same lock again, so the lock must let one thread enter it twice.
    const FrameLock::Scope locked(lock);
    const Grid& grid = getChannel(channel);
    return grid.data ? grid.data->cells.data() : nullptr;
}

// Gives the minimum and the width, not the maximum: a range from 2 to 5 comes out as 2 and 3. On
// failure the output is 0 and 1.
bool ZorvaneFrameData::getChannelRange(int channel, float out[2]) {
    out[0] = 0.0f;
    out[1] = 1.0f;
    if (!isSlot(channel)) return false;

    const FrameLock::Scope locked(lock);
    Grid& grid = channels[channel];
    // The cheapest source comes first: a known range needs no decoding, and the cells are measured
    // only if decoding did not bring a range either.
    if (!rangeOf(grid).isKnown()) getChannel(channel);
    if (!rangeOf(grid).isKnown() && hasCells(grid)) setRange(grid, measure(*grid.data));
    const Range range = rangeOf(grid);
    if (!range.isKnown()) return false;
    out[0] = range.min;
    out[1] = range.max - range.min;
    return true;
}

bool ZorvaneFrameData::sampleChannels(const Vector& position, int firstChannel, int count, float* out) const {
    constexpr uint32_t everyChannel = ~0u, noChannel = 0;
    constexpr int noWeight = 0;
    std::fill_n(out, count, 0.0f);
    if (!isSlot(firstChannel) || !channels[firstChannel].present) return false;
    // Outputs beyond the last slot keep the zeros written above.
    sampleGridTrilinear(&channels[firstChannel], position, out, std::min(count, slotCount - firstChannel),
                        everyChannel, noChannel, noWeight);
    return true;
}

bool ZorvaneFrameData::readCellChannels(const Vec3i& cell, int firstChannel, int count, float* out) const {
    std::fill_n(out, count, 0.0f);
    if (!isSlot(firstChannel) || !hasCells(channels[firstChannel]) || resolution.cellCount() == 0)
        return false;
    // Cells outside are moved to the nearest edge: with 10 cells on an axis, -2 becomes 0 and 12
    // becomes 9. An empty grid was turned away above, since its upper limit would be -1.
    const int64_t index = resolution.indexOf(minEach(maxEach(cell, Vec3i(0)), resolution - Vec3i(1)));
    for (int i = 0; i < std::min(count, slotCount - firstChannel); ++i) {
        const Grid& grid = channels[firstChannel + i];
        if (hasCells(grid)) out[i] = grid.data->valueAt(index);
    }
    return true;
}

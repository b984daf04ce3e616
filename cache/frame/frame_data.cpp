/*
 * Manages the state of a cache frame: which channels it offers, its packed grid data, its
 * transform and its list of particle systems. The minimal base answers from the channel mask and
 * has no particle systems, and the full frame adds grids and systems on top. `reset` puts header
 * values back to their defaults and `clear` frees the contents; both release the grids, but
 * neither does the whole work of the other.
 */
#include "cache/frame/frame_data.h"

#include "cache/codec/sg_compressor.h"
#include "cache/frame/particle_bounds.h"

#include <algorithm>
#include <cstring>

using namespace GridChannels;

namespace {

constexpr int64_t noFileOffset = -1;
constexpr std::array<Transform, 3> defaultExtraTransforms{Transform{}, Transform{}, Transform::identity()};
constexpr float defaultTimeStep = 1.0f / 30.0f;
constexpr float defaultHeaderScalar = 0.001f;

bool isUsed(const ZorvaneFramePartSys& system) {
    return system.hasChannel(ParticleChannels::position);
}

} // namespace

ZorvaneFrameDataMinimal::ZorvaneFrameDataMinimal() : extraTransforms(defaultExtraTransforms) {
    fileOffsets.fill(noFileOffset);
}

ZorvaneFrameDataMinimal::~ZorvaneFrameDataMinimal() {
    freePackedGridData();
}

bool ZorvaneFrameDataMinimal::hasStoredChannel(int channel) const {
    // Packed colour is not reported under its own number. Its bit makes red, green and blue count
    // as stored instead.
    if (channel < 0 || channel >= slotCount || channel == ChRGB32) return false;
    const uint32_t fromPackedColor = (channelMask & bit(ChRGB32)) != 0 ? colorMask : 0;
    // `maskFlagBit` shares the mask with the channel bits but does not stand for a channel, so it
    // is removed before the test.
    return ((channelMask | fromPackedColor) & ~maskFlagBit & bit(channel)) != 0;
}

bool ZorvaneFrameDataMinimal::hasChannel(int channel) const {
    // Speed is also offered when it can be derived, which takes all three velocity bits.
    return hasStoredChannel(channel) || (channel == ChSpeed && (channelMask & velocityMask) == velocityMask);
}

bool ZorvaneFrameDataMinimal::setNumParticleSystems(int) {
    return false;
}

int ZorvaneFrameDataMinimal::getNumParticleSystems() const {
    return 0;
}

IZorCacheParticleSystem* ZorvaneFrameDataMinimal::getParticleSystem(int) {
    return nullptr;
}

bool ZorvaneFrameDataMinimal::allocPackedGridData(int64_t words) {
    // The old data goes first, so a failed allocation leaves a null pointer and a size of 0.
    freePackedGridData();
    // A request for 0 words still allocates one, so the pointer is not null on success, while the
    // recorded size stays 0.
    if (!newArray(packedGridData, static_cast<size_t>(std::max<int64_t>(words, 1)))) return false;
    packedGridDataSzInts = words;
    return true;
}

bool ZorvaneFrameDataMinimal::setPlaceholderGridData() {
    if (!allocPackedGridData(1)) return false;
    packedGridData[0] = 0;
    return true;
}

void ZorvaneFrameDataMinimal::freePackedGridData() {
    // The pointer is cleared along with the size, so `clear`, a new allocation and the destructor
    // can each call this without freeing twice.
    RuxUtils::heapFree(std::exchange(packedGridData, nullptr));
    packedGridDataSzInts = 0;
}

ZorvaneFrameData::ZorvaneFrameData() {
    // Each channel starts out mapped to the stored channel of the same number.
    for (int channel = 0; channel < storedCount; ++channel)
        channelRemap[channel] = static_cast<Enum>(channel);
}

ZorvaneFrameData::~ZorvaneFrameData() = default;

void ZorvaneFrameData::getResolution(int out[3]) const {
    // The size comes from the member, so `resolution` must stay exactly three ints, or the copy
    // would run past `out`. The same holds for the 12 floats of `transform` below.
    std::memcpy(out, &resolution, sizeof resolution);
}

void ZorvaneFrameData::getTransform(float out[12]) const {
    std::memcpy(out, &transform, sizeof transform);
}

// Packed data, integer arrays, particle systems and the text are left for `clear`. The resolution,
// the transform and the channel map are not touched either.
void ZorvaneFrameData::reset(bool headerOnly) {
    flags = {};
    flags.set(FrameFlag::headerOnly, headerOnly);
    extraTransforms = defaultExtraTransforms;
    frameTimeStep = defaultTimeStep;
    headerBlock = {};
    headerScalar = defaultHeaderScalar;
    particleBounds = noParticleBounds;
    releaseChannels();
    fileOffsets.fill(noFileOffset);
    channelMask = 0;
    axesSwapped = false;
}

void ZorvaneFrameData::clear() {
    releaseChannels();
    for (LargeArray<int32_t>& integers : channelIntArrays) integers.clear();
    freePackedGridData();
    particleSystems.clear();
    infoText.truncate(0);
}

void ZorvaneFrameData::releaseChannels() {
    // A visible channel and an auxiliary one may share a grid, so both sets have to let go of it.
    for (GridChannelProxy<float>& channel : channels) channel.release();
    for (GridChannelProxy<float>& channel : auxChannels) channel.release();
}

void ZorvaneFrameData::dropPartialVelocity() {
    const auto velocity = {ChVelX, ChVelY, ChVelZ};
    // An axis counts if it is already decoded or can still be provided. With only x and y, all
    // three are dropped, and the speed that would be derived from them is no longer offered
    // either.
    if (std::ranges::all_of(velocity, [&](int axis) { return channels[axis].present || hasChannel(axis); }))
        return;
    channelMask &= ~velocityMask;
    for (const int axis : velocity) channels[axis].release();
}

void ZorvaneFrameData::swapYZAxes(int row) {
    std::swap(transform.axis[yRow], transform.axis[zRow]);
    // `row` is applied after the swap, so `yRow` negates what used to be the z row. A value past
    // the axis rows selects the origin.
    Vector& negated = row < std::ssize(transform.axis) ? transform.axis[row] : transform.offset;
    negated = -negated;
    axesSwapped = !axesSwapped;
}

bool ZorvaneFrameData::setNumParticleSystems(int count) {
    // Within the capacity the array is resized in place. Growing from 4 to 6 systems moves the
    // existing ones to new storage, so pointers obtained earlier no longer hold; if that storage
    // is refused, the old list stays intact.
    if (count <= particleSystems.capacity()) return particleSystems.setExactSize(count);
    ZorArray<ZorvaneFramePartSys> grown;
    if (!grown.recreate(count)) return false;
    std::move(particleSystems.begin(), particleSystems.end(), grown.begin());
    particleSystems.swap(grown);
    return true;
}

int ZorvaneFrameData::getNumParticleSystems() const {
    return particleSystems.count();
}

ZorvaneFramePartSys* ZorvaneFrameData::getParticleSystem(int index) {
    // The index is not checked here, so it must be below `getNumParticleSystems`.
    return &particleSystems[index];
}

int ZorvaneFrameData::getNumUsedParticleSystems() const {
    return static_cast<int>(std::ranges::count_if(particleSystems, isUsed));
}

ZorvaneFramePartSys* ZorvaneFrameData::getUsedParticleSystem(int index) {
    for (ZorvaneFramePartSys& system : particleSystems) {
        // The index counts down on used systems only. If the first and third of three systems are
        // used, index 1 gives the third and index 2 gives null.
        if (isUsed(system) && index-- == 0) return &system;
    }
    return nullptr;
}

int ZorvaneFrameData::findParticleSystemIndex(const char* name) const {
    for (int index = 0; index < particleSystems.count(); ++index) {
        if (particleSystems[index].name == name) return index;
    }
    return noSystem;
}

ZorvaneFramePartSys* ZorvaneFrameData::findParticleSystem(const char* name) {
    // The search reports a missing name as `noSystem`, which must not be used as an index.
    const int index = findParticleSystemIndex(name);
    return index == noSystem ? nullptr : &particleSystems[index];
}

/*
 * Manages what a shader holds from one frame to the next. Construction, destruction and `release`
 * share one full reset, while `setGridSize` drops only the derived grids and leaves the channels
 * in their slots. Each slot pairs a channel with the registry reference of its frame, if it has
 * one, and `releaseSlot` gives up both together.
 */
#include "volume/volume_shader.h"

#include "cache/frame/frame_data.h"
#include "cache/frame/registry.h"
#include "foundation/zorutils/log.h"
#include "volume/lighting/basic_light_cache.h"

VolumeShader::VolumeShader() {
    releaseVolumeShaderInternal();
}

VolumeShader::~VolumeShader() {
    releaseVolumeShaderInternal();
}

IZorGridLightCache* VolumeShader::createGridLightCache() {
    return new ZorGridLightCacheBasic;
}

void VolumeShader::setGridSize(const Vec3i& size) {
    flags.set(ShaderFlag::gridSetUp);
    resolution = maxEach(size, Vec3i(0));
    logMessage("VolumeShader::setGridSize: %d %d %d\n", resolution.x, resolution.y, resolution.z);
    gridBox = {Vector{}, resolution.toVector()};
    dropDerivedGrids();
    // The old cache is already gone, so two never exist at once. The call is virtual, so a binding
    // can supply its own cache.
    lightCache.reset(createGridLightCache());
    if (!lightCache && flags.has(ShaderFlag::lightCache))
        logMessage("[WARNING] Not enough memory for the Volume Light Cache!\n");
}

void VolumeShader::setChannel(ZorvaneFrameData* frame, ChannelSlot slot,
                              const GridChannelProxy<float>& source) {
    // The new holds come first: the slot may be all that keeps the source or its frame alive.
    const GridChannelProxy<float> shared = source;
    ZorvaneFrameData* const held = frame && shared.present ? registerFrameData(frame) : nullptr;
    releaseSlot(slot);
    if (!shared.present) return;
    channels[slot] = shared;
    channelFrames[slot] = held;
}

void VolumeShader::releaseSlot(ChannelSlot slot) {
    channels[slot].release();
    releaseFrameData(channelFrames[slot]);
    // Slots are released repeatedly, by `setChannel` and by each reset; a stale pointer here would
    // give the same reference back twice.
    channelFrames[slot] = nullptr;
}

void VolumeShader::releaseChannels() {
    for (size_t slot = 0; slot < channels.size(); ++slot) releaseSlot(static_cast<ChannelSlot>(slot));
}

void VolumeShader::dropDerivedGrids() {
    lightCache.reset();
    transparencyMap.clear();
    motionBlurVelocity.release();
    selfIllumMap.release();
    selfIllumRes = {};
    // `sampleSelfIllumination` divides by this, so its empty value is 1 and not 0.
    selfIllumScale = 1.0f;
    displacementOffsets.clear();
    displacementDirections.clear();
    for (GridChannelProxy<float>& grid : workChannels) grid.release();
}

void VolumeShader::releaseVolumeShaderInternal() {
    // Tested before the flags are reset below, so a new or already released shader logs nothing.
    if (flags.has(ShaderFlag::gridSetUp)) logMessage("VolumeShader::releaseVolumeShaderInternal\n");
    dropDerivedGrids();
    releaseChannels();
    channelRemap.fill({});
    resolution = {};
    gridBox = {};
    setTransforms(Transform::identity(), Transform::identity(), Transform::identity());

    flags = {ShaderFlag::lightCache, ShaderFlag::jitter, ShaderFlag::scaleTransmittance};
    nodeFlags = {NodeFlag::generatesGi, NodeFlag::receivesGi};
    params = {};
    // The ramps and the cutter are borrowed, so they are forgotten here, not freed.
    emissionColorTable = diffuseColorTable = nullptr;
    emissionExtinctionTable = opacityExtinctionTable = nullptr;
    cutterTree = nullptr;
    renderId = -1;
    volumeIdentity = nullptr;
    outOfMemory = false;
}

bool VolumeShader::isPointInside(ZorvaneFrameData* frame, const Vector& worldPoint, float time) const {
    constexpr float fullCell = 0.99f;
    const Vector gridPoint = getTransformAtTime(time).transformPoint(worldPoint);
    // This path sees the remapped surface value after any displacement and motion blur; the
    // frame's channel is read at the unmoved point.
    if (!frame) return sampleSlot(ChannelSlot::surface, gridPoint, time) > fullCell;

    float liquid = 0.0f;
    frame->sampleChannels(gridPoint, GridChannels::ChT, 1, &liquid);
    return liquid > fullCell;
}

/*
 * Turns a simulator's smoothing settings into a channel mask with three parameter tables, and
 * applies them to the held frame. Smoothing overwrites the grids, so changed settings can't be
 * applied on top of a smoothed frame: setSmoothing drops it and has loadFrame fetch it anew. The
 * loading and blending code calls smoothFrame once it has a private frame.
 */
#include "cache/loader/frame_loader.h"

#include "cache/frame/frame_data.h"

#include <utility>

using GridChannels::bit;
using GridChannels::storedCount;

bool CacheFrameLoader::setSmoothing(const SmoothingSettings& settings, BlendMode blendMode,
                                    int ticksPerFrame) {
    uint32_t mask = 0;
    PerChannel<SmoothingParams> table{};
    const auto addGroup = [&](const SmoothingSettings::Group& group, uint32_t channels) {
        if (group.enabled) mask |= channels;
        // Parameters are entered even for a disabled group, but setSmoothingParams skips channels
        // outside the mask, so editing a disabled group causes no reload.
        for (int channel = 0; channel < storedCount; ++channel) {
            if (channels & bit(channel)) table[channel] = group.params;
        }
    };
    addGroup(settings.temperature, bit(GridChannels::ChT));
    addGroup(settings.smoke, bit(GridChannels::ChSmoke));
    addGroup(settings.uvw, GridChannels::colorMask);
    addGroup(settings.fuel, bit(GridChannels::ChFuel));
    addGroup(settings.velocity, GridChannels::velocityMask);
    // The settings are stored first, so they also count for a later load when no frame is held.
    if (!setSmoothingParams(mask, table) || !resultFrame) return false;

    // Both texts are copied because the request only points to them: releaseResult may free the
    // frame with its mapping text, and `path` is the loader's own record.
    const ZorString heldPath = path;
    const ZorString heldMapping = resultFrame->mappingText;
    releaseResult();
    loadFrame({.cacheTime = std::exchange(currentTime, noCacheTime),
               .path = heldPath.ptr(),
               .mappingText = heldMapping.ptr(),
               .ticksPerFrame = ticksPerFrame,
               .blendMode = blendMode});
    return true;
}

SmoothingParams CacheFrameLoader::smoothingParamsOf(int channel) const {
    return {smoothThreshold[channel], smoothKernelParam[channel], smoothNoise[channel]};
}

/// True when the settings changed. Channels outside `mask` keep their table entries.
bool CacheFrameLoader::setSmoothingParams(uint32_t mask, const PerChannel<SmoothingParams>& table) {
    bool changed = std::exchange(smoothMask, mask) != mask;
    for (int channel = 0; channel < storedCount; ++channel) {
        if (!(mask & bit(channel))) continue;
        // Compared before the three writes below, which would make every entry look unchanged.
        changed |= table[channel] != smoothingParamsOf(channel);
        smoothThreshold[channel] = table[channel].threshold;
        smoothKernelParam[channel] = table[channel].kernelParam;
        smoothNoise[channel] = table[channel].noise;
    }
    return changed;
}

/// `resultFrame` must be private.
void CacheFrameLoader::smoothFrame() {
    constexpr int iterations = 3;
    // A frame's transform leads from positions to cells, so its inverse gives the position of a
    // cell.
    const Transform cellToPosition = resultFrame->transform.inverse();
    for (int channel = 0; channel < storedCount; ++channel) {
        if (!(smoothMask & bit(channel))) continue;
        GridChannelProxy<float>& grid = resultFrame->getChannel(channel);
        if (grid.present) runSmoothing(iterations, grid, cellToPosition, smoothingParamsOf(channel));
    }
}

/*
 * Lights the cells of a volume grid on first use and blends those around a point into its light,
 * channel values and light selects. `allocateGridLightCache` sizes the arrays by what the render
 * asks for, and an empty table later means that its channel is skipped. `getLight` blends the
 * corners and has `computeCell` fill a missing one, which lights without a lock and stores under
 * the lock of the cell's layer. When a cell cannot be kept, the whole point is lit directly
 * instead.
 */
#include "render/volume/lighting/light_cache_ruxo.h"

#include "foundation/ruxutils/value_restore_guard.h"
#include "render/volume/lighting/channel_types.h"
#include "render/volume/primitive/volume_shader_ruxo.h"

#include <string_view>

using namespace RuxUtils;

namespace {

bool isLightSelect(const RuxoObject& channel) {
    if (ChannelId{channel.getType()} == ChannelId::lightSelect) return true;
    const RuxoStringRef name = channel.getName();
    const std::string_view text = name.empty() ? "" : name.text();
    return text == "RuxoLightSelect" || text == "lightselect";
}

// Besides an explicit select channel, light routing makes the GI and lighting channels need
// selects too. Without a sequence only an explicit one counts.
bool needsLightSelects(const RuxoObjectList& channels, const SequenceData* sequence) {
    for (int32_t i = 0; i < channels.count() && channels.at(i); ++i) {
        if (isLightSelect(*channels.at(i))) return true;
    }
    return sequence && sequence->settings.flags.has(RenderFlag::routesLighting) &&
           (channels.findIndex(ChannelId::gi) >= 0 || channels.findIndex(ChannelId::lighting) >= 0);
}

/// The raw channels are taken before the filter that a cell is lit through, so there is none to undo.
bool isFiltered(OutputChannel channel) {
    return channel == OutputChannel::shadow || channel == OutputChannel::globalIllumination;
}

} // namespace

void ZorGridLightCacheRuxo::reset() {
    // The channel tables keep their old values: `blendCells` reads an entry only once the cell's
    // light has loaded, and `computeCell` rewrites the entry before it publishes that light. No
    // lock is taken, so no thread may be using the cells meanwhile.
    std::ranges::fill(cells, CachedLight());
    for (LightingResult& selects : lightSelects) selects.clear();
}

bool ZorGridLightCacheRuxo::allocateGridLightCache(const VolumeShader& shader, const Vec3i& gridSize) {
    resolution = gridSize;
    freeArrays();
    const auto* primitive = dynamic_cast<const VolumeShaderRuxo*>(&shader);
    if (!primitive || !primitive->renderCore) return false;
    if (allocateArrays(*primitive->renderCore)) return true;

    // A partial allocation must not survive. `getLight` looks only at `cells`, and would otherwise
    // go on to blend with layer locks or tables that were never allocated.
    freeArrays();
    logMessage("ZorGridLightCacheRuxo::allocateGridLightCache: Not enough memory for the Volume Light Cache! "
               "Requested %.0f\n",
               static_cast<double>(resolution.cellCount()));
    return false;
}

bool ZorGridLightCacheRuxo::allocateArrays(RuxoCore& core) {
    const auto cellCount = static_cast<size_t>(resolution.cellCount());
    if (!cells.allocate(cellCount) || !layerLocks.allocate(static_cast<size_t>(resolution.z))) return false;

    const RuxoObjectList* channels = RuxoObjectList::of(&core, RuxoObjectList::renderChannelsID);
    // Without a channel list the cache holds light alone, which still counts as success.
    if (!channels) return true;
    for (size_t i = 0; i < cachedChannels.size(); ++i) {
        const bool isRendered = channels->findIndex(renderChannelOf[cachedChannels[i]]) >= 0;
        if (isRendered && !channelTables[i].allocate(cellCount)) return false;
    }
    return !needsLightSelects(*channels, core.getSequenceData()) || lightSelects.allocate(cellCount);
}

void ZorGridLightCacheRuxo::freeArrays() {
    cells.clear();
    for (auto& table : channelTables) table.clear();
    lightSelects.clear();
    layerLocks.clear();
}

Color ZorGridLightCacheRuxo::getLight(const VolumeShader& shader, const Vector& gridPoint,
                                      Illuminator& illuminator) {
    if (cells.empty()) return lightWithoutCells(shader, gridPoint, illuminator);
    if (const std::optional<Color> light =
            blendCells(shader, gridPoint, static_cast<IlluminatorRuxo&>(illuminator)))
        return *light;
    return illuminator.illuminate(gridPoint, Color(1.0f), nullptr, nullptr);
}

std::optional<Color> ZorGridLightCacheRuxo::blendCells(const VolumeShader& shader, const Vector& gridPoint,
                                                       IlluminatorRuxo& illuminator) {
    CellLighting lighting(shader, illuminator);
    // The loop below adds to this list, so what the previous point left must go first.
    illuminator.cachedSelects.clear();
    Color sum{};
    ChannelColors channelSums{};
    for (const CellCorner& corner : CellCorners(resolution, getCellWeights(resolution, gridPoint))) {
        const auto cell = static_cast<size_t>(corner.index);
        std::optional<Color> light = cells[cell].load();
        if (!light) {
            // Leaving here does not raise `cacheSelects`, and the corners summed so far are
            // dropped, since `getLight` then lights the point itself.
            if (!computeCell(corner, lighting, illuminator)) return {};
            light = cells[cell].load();
            if (!light) continue;
        }
        sum += *light * corner.weight;
        for (size_t i = 0; i < cachedChannels.size(); ++i) {
            if (!channelTables[i].empty()) channelSums[i] += channelTables[i][cell] * corner.weight;
        }
        if (!lightSelects.empty()) illuminator.cachedSelects.add(lightSelects[cell], Color(corner.weight));
    }
    // The sums are written only after the loop, because `computeCell` clears and reuses these same
    // values for each cell that it lights.
    for (size_t i = 0; i < cachedChannels.size(); ++i)
        illuminator.channelValue[cachedChannels[i]] = channelSums[i];
    illuminator.cacheSelects = true;
    return sum;
}

/// False when the cell is too bright to be kept.
bool ZorGridLightCacheRuxo::computeCell(const CellCorner& corner, CellLighting& lighting,
                                        IlluminatorRuxo& illuminator) {
    // Later rays may want channels that this one does not.
    const ValueRestoreGuard restoreRequests(illuminator.channelRequests);
    for (size_t i = 0; i < cachedChannels.size(); ++i) {
        illuminator.channelValue[cachedChannels[i]] = {};
        if (!channelTables[i].empty()) illuminator.request(cachedChannels[i]);
    }
    LightingResult selects;
    const std::optional<Color> light = lighting.light(corner, &selects);
    if (!light) return false;
    selects.scale(lighting.gain());

    const auto cell = static_cast<size_t>(corner.index);
    const CriticalSectionLock lock(layerLocks[static_cast<size_t>(corner.cell.z)].lock);
    // Another thread stored this cell while it was being lit here, so this result is dropped.
    // Overwriting the tables would race with threads that already read them without the lock.
    if (cells[cell].load()) return true;
    if (!lightSelects.empty()) lightSelects[cell] = std::move(selects);
    for (size_t i = 0; i < cachedChannels.size(); ++i) {
        if (channelTables[i].empty()) continue;
        const OutputChannel channel = cachedChannels[i];
        // Filtered channels get the same gain as the light selects. With a gain of 4, a shadow of
        // 0.1 is stored as 0.4, while a raw shadow of 0.1 stays 0.1.
        channelTables[i][cell] =
            illuminator.channelValue[channel] * (isFiltered(channel) ? lighting.gain() : 1.0f);
    }
    // Publishing any earlier would let `blendCells`, which takes no lock, sum table entries that
    // are not written yet.
    cells[cell].publish(*light);
    return true;
}

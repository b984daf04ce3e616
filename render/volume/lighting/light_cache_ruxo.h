#pragma once

#include "foundation/ruxutils/sync.h"
#include "foundation/zorutils/new_array.h"
#include "platform/renderer/lighting_result.h"
#include "volume/lighting/cell_lighting.h"

class IlluminatorRuxo;

namespace RuxUtils {
class RuxoCore;
}

/// The light cache of a render. Beside each cell's light it keeps what the render's shadow and GI channels
/// and its light selects need. It is always asked by an `IlluminatorRuxo`.
///
/// Threads light cells without a lock, so two may light the same one. The first stores it, under the lock of
/// its z layer and the light last of all; a cell whose light can be read is complete and never changes.
class ZorGridLightCacheRuxo final : public IZorGridLightCache {
public:
    void reset() override;
    /// False also when the shader is not a `VolumeShaderRuxo` with a render core.
    bool allocateGridLightCache(const VolumeShader& shader, const Vec3i& gridSize) override;
    Color getLight(const VolumeShader& shader, const Vector& gridPoint, Illuminator& illuminator) override;

private:
    static constexpr std::array cachedChannels{OutputChannel::shadow, OutputChannel::rawShadow,
                                               OutputChannel::globalIllumination,
                                               OutputChannel::rawGlobalIllumination};
    using ChannelColors = std::array<Color, cachedChannels.size()>;

    /// A layer's lock on a cache line of its own, so that threads storing cells of neighbouring layers do
    /// not slow each other. `newArray` places each on its alignment.
    static constexpr size_t cacheLine = 64;
    struct alignas(cacheLine) LayerLock {
        RuxUtils::CriticalSection lock;
    };
    static_assert(sizeof(LayerLock) == cacheLine && alignof(LayerLock) == cacheLine);

    bool allocateArrays(RuxUtils::RuxoCore& core);
    void freeArrays();
    std::optional<Color> blendCells(const VolumeShader& shader, const Vector& gridPoint,
                                    IlluminatorRuxo& illuminator);
    bool computeCell(const CellCorner& corner, CellLighting& lighting, IlluminatorRuxo& illuminator);

    Vec3i resolution{};
    ZORUtils::OwnedArray<CachedLight> cells;
    /// A table, like `lightSelects`, is empty unless the render has a use for it.
    std::array<ZORUtils::OwnedArray<Color>, cachedChannels.size()> channelTables;
    ZORUtils::OwnedArray<RuxUtils::LightingResult> lightSelects;
    ZORUtils::OwnedArray<LayerLock> layerLocks;
};

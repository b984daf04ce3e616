#pragma once

#include "volume/lighting/cell_lighting.h"

/// The light cache that needs no renderer: one colour for each cell, and no lock.
class ZorGridLightCacheBasic final : public IZorGridLightCache {
public:
    void reset() override;
    /// Cells that were there before keep their light.
    bool allocateGridLightCache(const VolumeShader& shader, const Vec3i& resolution) override;
    Color getLight(const VolumeShader& shader, const Vector& gridPoint, Illuminator& illuminator) override;

private:
    /// Nothing when one of the cells is too bright to be cached.
    std::optional<Color> blendCells(const VolumeShader& shader, const Vector& gridPoint,
                                    Illuminator& illuminator);

    LargeArray<CachedLight> cells;
};

/*
 * Caches light per grid cell and fills the cells on demand. A lookup blends the corners around a
 * point, lighting and storing those that are still empty, and falls back to lighting the point
 * directly when a corner cannot be cached.
 */
#include "volume/lighting/basic_light_cache.h"

#include "foundation/zorutils/log.h"

void ZorGridLightCacheBasic::reset() {
    std::ranges::fill(cells, CachedLight());
}

bool ZorGridLightCacheBasic::allocateGridLightCache(const VolumeShader&, const Vec3i& resolution) {
    const int64_t count = resolution.cellCount();
    if (cells.setExactSize(count, CachedLight())) return true;
    logMessage("ZorGridLightCacheBasic::allocateGridLightCache: Not enough memory for the Volume Light "
               "Cache! Requested %.0f\n",
               static_cast<double>(count));
    return false;
}

Color ZorGridLightCacheBasic::getLight(const VolumeShader& shader, const Vector& gridPoint,
                                       Illuminator& illuminator) {
    // The cache may be unallocated or sized for another resolution, and then the corner indices
    // would not fit it.
    if (cells.count() == 0 || cells.count() != shader.resolution.cellCount())
        return lightWithoutCells(shader, gridPoint, illuminator);
    if (const std::optional<Color> light = blendCells(shader, gridPoint, illuminator)) return *light;
    return illuminator.illuminate(gridPoint, Color(1.0f), nullptr, nullptr);
}

// A corner that cannot be cached ends the whole blend, but those published before it stay for
// later lookups.
std::optional<Color> ZorGridLightCacheBasic::blendCells(const VolumeShader& shader, const Vector& gridPoint,
                                                        Illuminator& illuminator) {
    CellLighting lighting(shader, illuminator);
    Color sum{};
    for (const CellCorner& corner :
         CellCorners(shader.resolution, getCellWeights(shader.resolution, gridPoint))) {
        // No lock is held between loading and publishing, so two threads may light the same cell,
        // at the cost of repeated work.
        CachedLight& cell = cells[corner.index];
        if (const std::optional<Color> light = cell.load()) [[likely]] {
            sum += *light * corner.weight;
            continue;
        }
        const std::optional<Color> fresh = lighting.light(corner);
        if (!fresh) return {};
        cell.publish(*fresh);
        // Reading the cell back uses the light in its stored form, as later lookups will.
        sum += cell.load().value_or(Color{}) * corner.weight;
    }
    return sum;
}

#include "grid/cell_range.h"
#include "volume/cell_lookup.h"
#include "volume/displace/displacement_stages.h"

namespace {

/// The miss of a cell in which no displaced point has landed. Real misses are below 1.
constexpr float unreached = 2'000'000.0f;

/// Moves every cell by the map. A cell in which some land takes its origin from the one closest to its
/// middle, and the squared distance of that one as its miss.
void splatOrigins(VolumeShader& shader, TextureMap level, std::span<float> misses) {
    const Vec3i& res = shader.resolution;
    forEachCell(res, 0, res.cellCount(), [&](int64_t, const Vec3i& cell) {
        const Vector origin = cell.toVector();
        const Vector landing = origin + toVector(shader.sampleMapAt(level, origin)) * shader.params.displMul;
        const Vector nearest(std::floor(landing.x + 0.5f), std::floor(landing.y + 0.5f),
                             std::floor(landing.z + 0.5f));
        if (!truncatesInto(res, nearest)) return;

        const int64_t target = res.indexOf(
            {static_cast<int>(nearest.x), static_cast<int>(nearest.y), static_cast<int>(nearest.z)});
        const Vector miss = landing - nearest;
        if (lengthSqr(miss) >= misses[target]) return;
        misses[target] = lengthSqr(miss);
        shader.displacementOffsets[target] = origin - miss;
    });
}

/// A cell that nothing reached moves like the nearest one within two cells that was reached, or not at all.
Vector borrowOrigin(const VolumeShader& shader, std::span<const float> misses, const Vec3i& cell) {
    const Vec3i& res = shader.resolution;
    const Vec3i low = maxEach(cell - Vec3i(2), Vec3i(0));
    const Vec3i high = minEach(cell + Vec3i(2), res - Vec3i(1));
    Vector origin = cell.toVector();
    float closest = unreached;
    for (int z = low.z; z <= high.z; ++z) {
        for (int y = low.y; y <= high.y; ++y) {
            for (int x = low.x; x <= high.x; ++x) {
                const int64_t other = res.indexOf({x, y, z});
                const Vector away = (cell - Vec3i(x, y, z)).toVector();
                if (misses[other] == unreached || lengthSqr(away) >= closest) continue;
                closest = lengthSqr(away);
                origin = shader.displacementOffsets[other] + away;
            }
        }
    }
    return origin;
}

} // namespace

PassResult calcVectorDisplacement(VolumeShader& shader, TextureMap level) {
    const int64_t cellCount = shader.resolution.cellCount();
    shader.displacementDirections.clear();
    LargeArray<float> misses;
    if (!shader.displacementOffsets.recreate(cellCount) || !misses.setExactSize(cellCount, unreached))
        return PassResult::outOfMemory;

    splatOrigins(shader, level, misses);
    forEachCellInParallel("MTFillVectorDisplacement", shader.resolution,
                          [&](int64_t index, const Vec3i& cell) {
                              if (misses[index] == unreached)
                                  shader.displacementOffsets[index] = borrowOrigin(shader, misses, cell);
                          });
    return PassResult::done;
}

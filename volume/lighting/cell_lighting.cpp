/*
 * Lights a grid cell under a sample index and ray state of its own, and undoes the dark filter
 * used for it. A `CellLighting` makes the illuminator bypass the cache for as long as it lives,
 * while each `light` call swaps state and index just for itself. `lightWithoutCells` changes
 * neither and lights the point under the ray's own state.
 */
#include "volume/lighting/cell_lighting.h"

#include "foundation/ruxutils/seeded_random.h"
#include "foundation/ruxutils/value_restore_guard.h"

using RuxUtils::ValueRestoreGuard;

namespace {

Color withFireLight(const VolumeShader& shader, const Vector& gridPoint, const Color& light) {
    return shader.usesSelfIllumination() ? light + shader.sampleSelfIllumination(gridPoint) : light;
}

} // namespace

uint32_t cellSeed(int64_t cellIndex) {
    return wellMixedWord(particleHash(sqr(static_cast<uint32_t>(cellIndex))));
}

/// The darkest filter, which bounds the gain that undoes it.
constexpr float darkestFilter = 0.001f;

// A `subRed` of 0.9 gives a filter of 0.1 and a gain of 10. Near 1 the gain stops at 1000.
CellLighting::CellLighting(const VolumeShader& shader, Illuminator& illuminator)
    : shader(shader), illuminator(illuminator),
      filter(clampOrLow(1.0f - shader.params.subRed, darkestFilter, 1.0f)),
      wasBypassing(illuminator.rayState.has(RayState::bypassLightCache)) {
    illuminator.rayState.set(RayState::bypassLightCache);
}

CellLighting::~CellLighting() {
    // Restores the earlier bit rather than clearing it, so a bypass set before this object stays
    // in force.
    illuminator.rayState.set(RayState::bypassLightCache, wasBypassing);
}

std::optional<Color> CellLighting::light(const CellCorner& corner, RuxUtils::LightingResult* lightSelects) {
    constexpr float brightest = 1e20f;
    constexpr Flags<RayState> cellState = {RayState::probeEnclosingVolumes, RayState::freshPrimary};
    const ValueRestoreGuard state(illuminator.rayState, illuminator.rayState | cellState);
    const ValueRestoreGuard index(illuminator.sampleIndex, static_cast<int32_t>(cellSeed(corner.index)));

    const Vector point = corner.cell.toVector();
    const Color arriving = illuminator.illuminate(point, Color(filter), nullptr, lightSelects) * gain();
    // Tested before the fire's own light is added, so bright fire alone never rejects a cell.
    if (arriving.sum() > brightest) return {};
    return withFireLight(shader, point, arriving);
}

Color lightWithoutCells(const VolumeShader& shader, const Vector& gridPoint, Illuminator& illuminator) {
    return withFireLight(shader, gridPoint, illuminator.illuminate(gridPoint, Color(1.0f), nullptr, nullptr));
}

#include "3dsMax/ruxo_render_max/exports.h"
#include "3dsMax/ruxo_render_max/render_progress.h"
#include "platform/host/light.h"
#include "platform/renderer/host_plugin/shade_context.h"
#include "platform/simulator/atmospheric_volumes.h"
#include "platform/simulator/volume_shader_interface.h"
#include "render/volume/lighting/illuminator_ruxo.h"
#include "render/volume/tree/queries.h"
#include "volume/march/atmospheric_ray.h"
#include "volume/volume_shader.h"

#include <optional>
#include <span>

using RuxUtils::RuxoContext;

namespace {

bool meetsAnyVolume(AtmosphericVolumes& volumes, const RuxoContext& ray, const Vector& start,
                    const Vector& end) {
    constexpr float leastLengthSqr = 1e-12f;
    if (!(lengthSqr(end - start) >= leastLengthSqr)) return false;
    const float distance = length(end - start);
    const Vector direction = (end - start) / distance;

    QNDTree& tree = volumes.getVolumeTree();
    if (!tree.enabled || volumes.getVolumes().count() <= VolumeFinder::fewVolumes) {
        return volumes.hitsBounds(ray.time, start, direction, distance);
    }
    const bool met =
        QNDVolumeFinder(tree).queryRay(start, direction, 0.0f, distance, ray.thread->threadIndex);
    if (!tree.failed) return met;
    abortOutOfMemory();
    return false;
}

/// Whether the ray leads to a fire's light that its own smoke does not shadow.
bool passesFreely(AtmosphericVolumes& volumes, const RuxoContext& ray, bool& ownShadow) {
    return std::ranges::any_of(volumes.getExclusions(), [&](const ShadowExclusion& entry) {
        return entry.node && entry.shader && entry.shader->isOwnFireLight(ray, ownShadow);
    });
}

/// Starts the illuminator on the ray. False when the ray leads to a fire's light that its own smoke does not
/// shadow, and the volumes have nothing to add.
bool beginRay(IlluminatorRuxo& illuminator, AtmosphericVolumes& volumes, const RuxoContext& ray,
              bool isShadow, bool& ownShadow) {
    illuminator.initPixelCone();
    illuminator.begin();
    Flags<RayState>& state = illuminator.rayState;
    if ((isShadow || state.has(RayState::caustics)) && passesFreely(volumes, ray, ownShadow)) return false;
    if (isShadow) state.clear(RayState::caustics);
    state.set(RayState::shadow, isShadow);
    return true;
}

/// 0 asks for every step.
int probabilisticSamples(const IParamBlock2* settings, Flags<RayState> state) {
    if (!isProbabilisticShadingOn(settings)) return 0;
    const bool isGiRay = state.hasAny({RayState::reducedShading, RayState::coarse});
    const int32_t samples =
        settings->getInt(isGiRay ? SceneSetting::probabilisticSamplesGI : SceneSetting::probabilisticSamples);
    return samples < 0 ? 1 : samples;
}

void removeExcluded(ZorArray<VolumeShader*>& casters, const ExclusionList& exclusions) {
    for (int index = casters.count() - 1; index >= 0; --index) {
        const INode* node = casters[index]->getNode(IZorvaneVolRendSampler::simulatorNode);
        if (!node) continue;
        const bool affected = exclusions.contains(node) == exclusions.flags.has(ExclusionFlag::includes);
        if (affected != exclusions.flags.has(ExclusionFlag::affectsShadows)) casters.removeUnordered(index);
    }
}

/// The volumes that may shade a ray: those of a shadow ray's `light` leave out what it excludes, and are
/// kept in `casters`. Nothing, with the render aborted, when memory runs out.
std::optional<std::span<VolumeShader* const>> findCasters(AtmosphericVolumes& volumes, const LightDesc* light,
                                                          ZorArray<VolumeShader*>& casters) {
    const std::span<VolumeShader* const> all = volumes.getVolumes();
    const ExclusionList* exclusions = light ? light->exclusionList() : nullptr;
    if (!exclusions) return all;
    if (!casters.assign(all)) {
        abortOutOfMemory();
        return std::nullopt;
    }
    removeExcluded(casters, *exclusions);
    return casters;
}

} // namespace

bool atmosVolumeShadeRuxo(AtmosphericVolumes* volumes, ShadeContext* context, const Point3* p0,
                          const Point3* p1, Color* opacity, Color* color) {
    RuxoContext* ray = RuxUtils::RuxoShadeContext::rayContextOf(context);
    if (!ray) return false;
    const bool isShadow = context->mode == ShadeMode::shadow || ray->flags.has(RuxUtils::RayFlag::shadow);
    Vector start = context->PointTo(*p0, RefFrame::world);
    Vector end = context->PointTo(*p1, RefFrame::world);
    // A shadow ray that no other ray spawned sets out from its light.
    if (isShadow && !ray->parent) std::swap(start, end);
    if (!meetsAnyVolume(*volumes, *ray, start, end)) return false;

    IlluminatorRuxo illuminator(*ray, IlluminatorRuxo::Merging::onAddLightingResult);
    bool ownShadow = false;
    if (!beginRay(illuminator, *volumes, *ray, isShadow, ownShadow)) return false;

    ZorArray<VolumeShader*> casters;
    const std::optional<std::span<VolumeShader* const>> shaders =
        findCasters(*volumes, isShadow ? context->atmosSkipLight : nullptr, casters);
    if (!shaders) return false;

    // The tree would still find the volumes that the light has excluded.
    QNDVolumeFinder finder(volumes->getVolumeTree());
    const bool allListed = std::ssize(*shaders) == volumes->getVolumes().count();
    shadeAtmosphericRay(allListed ? &finder : nullptr, start, end, isShadow ? nullptr : color, *opacity,
                        illuminator, ray->time, *shaders, ownShadow, volumes->getColorPower(),
                        probabilisticSamples(volumes->getSettings().block, illuminator.rayState));
    illuminator.flushLightSelects();
    return true;
}

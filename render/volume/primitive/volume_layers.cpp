#include "render/volume/primitive/volume_layers.h"

#include "render/volume/primitive/volume_shader_ruxo.h"

using namespace RuxUtils;

namespace {

/// The share of a step by which a march stops short of a surface, so that no layer coincides with it.
constexpr float surfaceClearance = 0.01f;

/// One call of `intersect` on a volume that is not an isosurface.
class LayerSearch {
public:
    LayerSearch(VolumeShaderRuxo& volume, RSRay& ray)
        : volume(volume), ray(ray), context(*ray.context), limit(std::min(ray.hitDistance, ray.maxt)) {}

    bool start();
    bool resume(RayData& data);

private:
    bool isHeatHaze() const { return volume.flags.has(ShaderFlag::heatHaze); }
    float clearance(const RayData& data) const {
        return volume.params.rendStep * surfaceClearance * data.invLength;
    }

    bool isStillToCome(const RayData& data) const;
    const RayData* findBentParent() const;
    bool trimShortPiece(RayData& data) const;
    void bindIlluminator(RayData& data) const;
    bool marchToLayer(RayData& data, bool first) const;
    bool report(RayData& data) const;

    VolumeShaderRuxo& volume;
    RSRay& ray;
    RuxoContext& context;
    const float limit;
};

bool LayerSearch::start() {
    GridRay line(volume.getTransformAtTime(context.time), ray.origin, ray.direction, ray.mint, largeFloat);
    line.clipTo(volume.gridBox);
    const float boxExit = line.tMax;
    line.tMax = std::min(limit, boxExit);
    if (line.misses()) return false;

    const RayData* parent = findBentParent();
    RayDataCacheEntry* entry = volume.rayDataTables.claim(context);
    if (!entry) return false;
    RayData& data = entry->data;
    static_cast<RaySegment&>(data) = parent ? static_cast<const RaySegment&>(*parent) : RaySegment{};
    volume.initRaySegment(data, line, false);
    data.flags.set(SegmentFlag::shading, !context.flags.has(RayFlag::shadow));
    data.boxExit = boxExit;
    if (isHeatHaze() && data.isShading() && !trimShortPiece(data)) return false;

    bindIlluminator(data);
    if (parent) data.illuminator.rayRandom = parent->illuminator.rayRandom;
    data.exhausted = !marchToLayer(data, !parent);
    // A march that a surface cut short starts afresh behind that surface.
    if (!data.exhausted || limit >= boxExit) entry->store(context);
    return !data.exhausted && report(data);
}

bool LayerSearch::resume(RayData& data) {
    data.illuminator.resume(context);
    if (data.exhausted) return false;
    if (isStillToCome(data)) return data.t() <= limit && report(data);
    if (data.t() >= data.boxExit) return false;

    const RaySegment atLastLayer = data;
    const float end = std::min(limit - clearance(data), data.boxExit);
    if (end > data.tEnd()) data.flags.clear(SegmentFlag::finished);
    data.tEnd() = end;
    data.illuminator.advanceSampleIndex();
    data.illuminator.clearLayer();

    if (marchToLayer(data, false)) {
        data.illuminator.throughput *= transparencyOf(data.stepOpacity);
        return report(data);
    }
    if (end < data.boxExit)
        static_cast<RaySegment&>(data) = atLastLayer; // The surface in the way may be transparent.
    else
        data.exhausted = true;
    return false;
}

/// Whether the renderer took another primitive's hit in place of the layer found last time. That hit may lie
/// at the same distance: volumes with equal steps have the same layers on a ray that starts inside them.
bool LayerSearch::isStillToCome(const RayData& data) const {
    return data.t() > ray.mint || (data.t() == ray.mint && !data.layerTaken);
}

/// In heat haze each step is a ray of its own, which carries on its parent's jitter and stochastic state.
const RayData* LayerSearch::findBentParent() const {
    const RayDataCacheEntry* entry =
        isHeatHaze() && context.parent ? volume.rayDataTables.find(*context.parent) : nullptr;
    return entry ? &entry->data : nullptr;
}

/// False for a piece so short that bending it would send rays along the grid's face without end.
bool LayerSearch::trimShortPiece(RayData& data) const {
    const float step = volume.params.rendStep;
    const auto cells = [&] { return (data.tEnd() - data.t()) * data.length; };
    if (cells() >= step) return true;
    data.tEnd() -= clearance(data);
    return cells() >= 2.0f * surfaceClearance * step;
}

void LayerSearch::bindIlluminator(RayData& data) const {
    IlluminatorRuxo& illuminator = data.illuminator;
    illuminator.bind(context, IlluminatorRuxo::Merging::onIlluminate);
    illuminator.setVolumeShader(&volume);
    illuminator.begin();
    illuminator.initPixelCone();
}

/// Passes over what shows nothing: the empty steps of heat haze, and particles that were dropped or that
/// the ray went through. A ray that the haze bends needs every step.
bool LayerSearch::marchToLayer(RayData& data, bool first) const {
    const bool needsEveryStep = isHeatHaze() && data.isShading();
    for (;; first = false) {
        const float before = data.t();
        const bool found = volume.marchRay(data, data.illuminator, context.time, first, nullptr);
        const bool shows = data.stepOpacity.sum() >= faintestColorSum ||
                           (data.isShading() && data.stepColour.sum() >= faintestColorSum);
        if (found && (shows || needsEveryStep)) {
            data.layerTaken = false;
            return true;
        }
        if (data.isFinished() || !(found || data.t() > before)) return false;
        data.illuminator.clearLayer();
    }
}

bool LayerSearch::report(RayData& data) const {
    // A layer on the surface that ended the march would take that surface's place, and let the ray through.
    if (data.t() >= ray.hitDistance) data.t() = ray.hitDistance - clearance(data);
    // The last layer is pulled back from the end, but never to where the ray has already been.
    data.t() = std::max(data.t(), ray.mint);
    if (data.t() >= ray.hitDistance) return false;
    ray.hitDistance = data.t();
    return true;
}

} // namespace

bool findVolumeLayer(VolumeShaderRuxo& volume, RSRay& ray) {
    LayerSearch search(volume, ray);
    RayDataCacheEntry* entry = volume.rayDataTables.find(*ray.context);
    return entry ? search.resume(entry->data) : search.start();
}

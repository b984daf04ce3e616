#include "3dsMax/ruxo_render_max/fire_light_max.h"

#include "3dsMax/ruxo_render_max/exports.h"
#include "3dsMax/ruxo_render_max/render_progress.h"
#include "platform/renderer/core.h"
#include "platform/renderer/host_plugin/shade_context.h"
#include "volume/volume_shader.h"

using namespace RuxUtils;

namespace {

// What the light holds until `fill` gives it the simulator's settings.
constexpr float defaultCutoff = 1e-6f;
constexpr int32_t defaultSubdivs = 4;

} // namespace

FireLightsRuxoMax::FireLightsRuxoMax(INode* node, const VolumeShader* source)
    : FireLightDesc(node), source(source) {
    cutoff = defaultCutoff;
    subdivs = defaultSubdivs;
    causticSubdivs = defaultSubdivs;
}

BaseInterface* FireLightsRuxoMax::GetInterface(InterfaceId wanted) {
    return wanted == RuxRenderLight::id ? static_cast<RuxRenderLight*>(this)
                                        : ObjLightDesc::GetInterface(wanted);
}

bool FireLightsRuxoMax::Illuminate(ShadeContext& context, const Point3&, Color& color, Point3& direction,
                                   float& cosine, float& diffuseCoefficient) {
    constexpr float leastCosine = 1e-4f;

    RuxoContext* ray = RuxoShadeContext::rayContextOf(&context);
    if (!ray) return false;
    const Vector toLight = normalize(LightPosition() - ray->hit.point);
    direction = context.VectorFrom(toLight, RefFrame::world);
    cosine = clampOrLow(dot(toLight, ray->facingNormal), leastCosine, 1.0f);
    diffuseCoefficient = 1.0f;

    DiffuseBRDF white;
    white.weighsSamples = ray->sequence->sampler->weighsLightSamples(*ray);
    color = computeLighting(*ray, white, false);
    return true;
}

bool FireLightsRuxoMax::fill(std::span<const FireLightProps> samples, const FireLightSettings& settings) {
    // It stays dark unless it is filled completely.
    dark = true;
    if (!lights.assign(samples)) return false;
    for (FireLightProps& light : lights) light.size *= settings.sizeScale;
    if (!buildLightPacks() || !buildLightProbabilities()) return false;

    selfMultiplier = settings.selfMultiplier;
    multiplier = settings.multiplier;
    decay = settings.decay;
    subdivs = settings.subdivs;
    causticSubdivs = settings.causticSubdivs;
    sampled = settings.subdivs != 0;
    selfShadow = settings.selfShadow;
    cutoff = settings.cutoff;
    dark = false;
    return true;
}

void FireLightsRuxoMax::prepareForRender(RuxoCore* core) {
    const SequenceData* sequence = core ? core->getSequenceData() : nullptr;
    if (sequence && !prepareThreads(sequence->threadCount)) abortOutOfMemory();
}

void FireLightsRuxoMax::addRenderChannel(int32_t index, int32_t pathFilter) {
    RuxRenderLight::addRenderChannel(index, pathFilter);
    FireLightsRuxo::addRenderChannel(index, pathFilter);
}

bool FireLightsRuxoMax::acceptsContext(const RuxoContext& context) const {
    return !dark && source && !(source->params.gridSelfShadow && context.volume == source);
}

FireLightDesc* createFireLightsBaseRuxoMax(INode* node, VolumeShader* source) {
    return new FireLightsRuxoMax(node, source);
}

/*
 * Binds a volume illuminator to one renderer ray and answers what volume shading asks about that
 * ray: its state flags, random numbers, darkness and pixel footprint. `bind` stores the context
 * and wipes what the last ray left, then `setVolumeShader` names the volume and compares it with
 * the one the ray is in. `primitive` depends on that order, because `bind` clears the shader.
 * Without a context, the queries here give a default or leave their outputs alone.
 */
#include "render/volume/lighting/illuminator_ruxo.h"

#include "platform/renderer/core.h"
#include "render/volume/primitive/volume_shader_ruxo.h"

using namespace RuxUtils;

namespace {

Flags<RayState> rayStateOf(const RuxoContext& context) {
    // A light cache pass at diffuse depth 0 sets reduced shading and the bypass but not
    // `globalIllumination`; at depth 1, any pass sets all three.
    const bool caustics = context.flags.has(RayFlag::caustics);
    const bool bounced = context.diffuseDepth != 0;
    const bool reduced = bounced || context.pass == RenderPass::lightCache;

    Flags<RayState> state;
    state.set(RayState::bypassLightCache, caustics || reduced);
    state.set(RayState::globalIllumination, bounced);
    state.set(RayState::caustics, caustics);
    state.set(RayState::reducedShading, reduced);
    state.set(RayState::ignoresGiLimits, context.flags.has(RayFlag::fullShading));
    state.set(RayState::coarse, context.flags.has(RayFlag::glossy));
    state.set(RayState::shadow, context.flags.has(RayFlag::shadow));
    return state;
}

} // namespace

Flags<NodeFlag> IlluminatorRuxo::flagsThatHideFrom(const RuxoContext& rayContext) {
    Flags<NodeFlag> hiding;
    // A deeper ray that still carries the camera flag does not count as a camera ray.
    hiding.set(NodeFlag::hiddenFromCamera, rayContext.depth == 0 && rayContext.flags.has(RayFlag::camera));
    hiding.set(NodeFlag::hiddenFromReflections, rayContext.flags.has(RayFlag::reflection));
    hiding.set(NodeFlag::hiddenFromRefractions, rayContext.flags.has(RayFlag::refraction));
    return hiding;
}

void IlluminatorRuxo::bind(RuxoContext& rayContext, Merging mode) {
    // The child belongs to the previous ray, and its deleter hands back what it was lent, so it
    // goes before that ray's state is replaced.
    child.reset();
    context = &rayContext;
    merging = mode;
    shader = nullptr;
    threadIndex = rayContext.thread->threadIndex;
    pixelX = rayContext.pixelX;
    pixelY = rayContext.pixelY;
    rayState = rayStateOf(rayContext);
    rayState2 = flagsThatHideFrom(rayContext);
    channelRequests = 0;
    sampleIndex = 0;
    rayRandom = 0.0f;
    velocityScale = 1.0f;
    throughput = Color(1.0f);
    cachedSelects.restart(rayContext.thread->lightingAllocator);
    ownSelects.restart(rayContext.thread->lightingAllocator);
    clearLayer();
}

void IlluminatorRuxo::clearLayer() {
    channelValue = {};
    cachedSelects.clear();
    ownSelects.clear();
    cacheSelects = false;
}

VolumeShaderRuxo& IlluminatorRuxo::primitive() const {
    // The cast is unchecked, so a shader must have been set since the last `bind`.
    return static_cast<VolumeShaderRuxo&>(*shader);
}

float IlluminatorRuxo::getRandom() {
    return context ? context->sequence->sampler->next(context->sample) : Illuminator::getRandom();
}

void IlluminatorRuxo::setVolumeShader(VolumeShader* volume) {
    shader = volume;
    rayState.set(RayState::startsInVolume, context && volume && context->volume == volume);
    // The sample to come may stay unlit, and must not be credited with the light of the one before.
    cacheSelects = false;
    // Drops a child left at an earlier sample, which can no longer be merged after this.
    child.reset();
}

void IlluminatorRuxo::getContextFlags(bool& caustics, bool& specular) {
    if (!context) return;
    caustics = context->flags.has(RayFlag::caustics);
    specular = context->flags.hasAny({RayFlag::reflection, RayFlag::refraction});
}

bool IlluminatorRuxo::isBlack() {
    return context && context->currentTransparency.sum() < faintestColorSum;
}

void IlluminatorRuxo::initPixelCone() {
    if (!context) return;
    const CameraRecord& camera = context->renderer->getCamera();
    const Transform& placement = camera.placement;
    const auto width = static_cast<float>(camera.imageWidth);
    pixelCone = {.axis = {placement.axis[0], placement.axis[1], -placement.axis[2]},
                 .position = placement.offset,
                 .valid = true};
    // An orthographic width of 200 over 1000 pixels gives a constant 0.2; a `fov` of 1 over 1000
    // pixels gives 0.001 per unit of depth, or 0.05 at depth 50.
    if (camera.projection == Projection::orthographic)
        pixelCone.constantWidth = camera.orthographicWidth() / width;
    else
        pixelCone.widthPerDepth = camera.fov / width;
}

void IlluminatorRuxo::getCameraFrames(Vector& dOdx, Vector& dOdy, Vector& dDdx, Vector& dDdy) {
    dOdx = dOdy = dDdx = dDdy = Vector{};
    if (!context) return;
    const CameraRecord& camera = context->renderer->getCamera();
    if (camera.projection == Projection::orthographic) return;

    const RSRay& ray = context->ray;
    const Vector fromCamera = ray.origin - camera.placement.offset;
    const float distance = length(fromCamera);
    // A ray that starts at the camera has no usable direction from it, so it takes 1. The
    // threshold grows with the origin's coordinates, as float rounding does: 1000 units out, it is
    // 0.1.
    const float recession =
        distance > 1e-4f * length(ray.origin) ? dot(ray.direction, fromCamera) / distance : 1.0f;
    const float pixelAngle = camera.fov / static_cast<float>(camera.imageWidth);
    dOdx = camera.placement.axis[0] * (distance * pixelAngle);
    dOdy = camera.placement.axis[1] * (distance * pixelAngle);
    dDdx = camera.placement.axis[0] * (recession * pixelAngle);
    dDdy = camera.placement.axis[1] * (recession * pixelAngle);
}

/*
 * Ties a volume shader to the renderer and the host. Binding stores the render core and
 * initializes the render instance; after that the shader's lighting, settings checks, motion blur
 * and progress calls are passed on to helpers together with its render data. While shading, the
 * shader samples texture maps and velocities at grid points and tells the renderer which instance
 * a ray context belongs to. The render instance is owned by the shader and goes with it.
 */
#include "3dsMax/ruxo_render_max/volume_shader_max.h"

#include "3dsMax/ruxo_render_max/exports.h"
#include "3dsMax/ruxo_render_max/gi_properties.h"
#include "3dsMax/ruxo_render_max/light_instance.h"
#include "3dsMax/ruxo_render_max/prepare/lighting_setup.h"
#include "3dsMax/ruxo_render_max/prepare/settings_checks.h"
#include "3dsMax/ruxo_render_max/render_progress.h"
#include "3dsMax/ruxo_render_max/renderer_queries.h"
#include "3dsMax/ruxo_render_max/shader_progress.h"
#include "3dsMax/ruxo_render_max/texture_sampler.h"
#include "cache/frame/frame_data.h"
#include "platform/host/texmap.h"
#include "platform/renderer/host_plugin/global_context.h"

using RuxUtils::RuxRenderInstance;

IVolumeShader3dsMax* createVolumeShaderRuxoMax(INode* node, Object* hostObject) {
    return new VolumeShaderRuxoMax(node, hostObject);
}

// Takes the shader by its IVolumeShader3dsMax base, and deleteVolumeShaderRuxoMax2 by its
// VolumeShader base. Both delete the object, so a shader may be given to just one of them.
void deleteVolumeShaderRuxoMax1(IVolumeShader3dsMax* shader) {
    delete shader;
}

void deleteVolumeShaderRuxoMax2(VolumeShader* shader) {
    delete shader;
}

// The render data and the instance receive `this` while the shader is still under construction, so
// they may store it but must not yet use the shader's other members.
VolumeShaderRuxoMax::VolumeShaderRuxoMax(INode* node, Object* hostObject)
    : renderData(this, this, node, hostObject), renderInstance(new VolumeShaderRuxoInstanceMax(*this)) {}

RuxRenderInstance* VolumeShaderRuxoMax::bindInstance(RuxUtils::RuxRenderObject& object, INode* node,
                                                     RuxUtils::RuxoCore* core, int32_t index,
                                                     void* instanceData) {
    // Kept for checkRenderSettings, which does nothing while the core yields no settings.
    renderCore = core;
    if (!renderInstance) {
        abortOutOfMemory();
        return nullptr;
    }
    renderInstance->init(&object, node, core, index);
    renderInstance->instanceData = instanceData;
    return renderInstance.get();
}

TransparencyMapResult VolumeShaderRuxoMax::buildTransparencyMap(int threads) {
    return VolumeShader::buildTransparencyMap(threads);
}

bool VolumeShaderRuxoMax::prepareMotionBlur(int threads) {
    return VolumeShader::prepareMotionBlur(threads);
}

void VolumeShaderRuxoMax::createFireLights(SimulatorRecord& simulator) {
    // setupLighting and isOwnFireLight use this object later, so the lights have to be created
    // before the lighting is set up.
    fireLightObject = addFireLightToScene(renderData, simulator);
}

bool VolumeShaderRuxoMax::setupLighting(SimulatorRecord& simulator, Ticks time) {
    return setupFireLighting(renderData, fireLightObject, simulator, time);
}

RuxRenderInstance* VolumeShaderRuxoMax::setTransforms(bool motionBlur, const Matrix3& open,
                                                      const Matrix3& close) {
    getWorldBoundingBox(motionBlur);
    updateMotionTransforms(open, close);
    // Clears the material, object number and tint that earlier use may have left on the instance.
    if (renderInstance) {
        renderInstance->materialOverride = nullptr;
        renderInstance->objectId = 0;
        renderInstance->tint = Color(1.0f);
    }
    return renderInstance.get();
}

void VolumeShaderRuxoMax::checkRenderSettings(SimulatorRecord& simulator, bool quiet) {
    if (const auto* settings = RuxUtils::settingsOf(renderCore))
        checkRendererSettings(renderData, simulator, *settings, quiet);
}

void VolumeShaderRuxoMax::applyGIProperties(INode* node) {
    ::applyGIProperties(*this, node);
}

void VolumeShaderRuxoMax::setupThreadBlocks(bool withBlocks) {
    // Set even when no blocks are wanted.
    instanceShadeData = renderInstance.get();
    if (!withBlocks) return;
    // Replaces the core stored by bindInstance with the renderer that is active now, which may be
    // null.
    renderCore = RuxUtils::activeRenderer();
    const RuxUtils::SequenceData* sequence = renderCore ? renderCore->getSequenceData() : nullptr;
    // Without its blocks the volume only lends the renderer no BSDFs.
    if (sequence) createThreadShadeBlocks(sequence->threadCount);
}

RuxRenderInstance* VolumeShaderRuxoMax::createLightInstance() {
    // Remembered as well as returned, because setContextInstance needs it for atmospheric volumes.
    return lightInstance = LightRuxoInstanceMax::create(renderData.node, flags.has(ShaderFlag::atmospheric));
}

// True only for a shadow ray toward the shader's own fire light when that light casts no
// self-shadows. If it does cast them, the result is false and `ownShadow` is set. For any other
// light the result is false and `ownShadow` is left as it was.
bool VolumeShaderRuxoMax::isOwnFireLight(const RuxoContext& shadowRay, bool& ownShadow) {
    const FireLightDesc* light = fireLightObject ? fireLightObject->getLight() : nullptr;
    if (!light || shadowRay.hostLight != light) return false;
    if (!light->hasSelfShadows()) return true;
    ownShadow = true;
    return false;
}

ShutterInterval VolumeShaderRuxoMax::getMotionBlurInterval(Ticks time, INode* node,
                                                           const MotionBlurOverride* imposed) {
    return findShutterInterval(time, node, imposed);
}

Matrix3 VolumeShaderRuxoMax::getSimulatorTransform(INode* node, Ticks time) {
    Matrix3 transform;
    getSimulatorTFormIncludingXFormRuxo(node, time, &transform);
    return transform;
}

RuxUtils::ProgressCallback* VolumeShaderRuxoMax::getProgressCallback() {
    // More than a getter: each call clears a pending cancellation and begins the window anew.
    return beginProgress(renderData.progressWindow);
}

void VolumeShaderRuxoMax::progressSetText(const char* text) {
    setProgressText(renderData.progressWindow, text);
}

bool VolumeShaderRuxoMax::progressUpdate(int64_t done, int64_t total) {
    return updateProgress(renderData.progressWindow, done, total);
}

void VolumeShaderRuxoMax::progressEnd() {
    endProgress(renderData.progressWindow);
}

AColor VolumeShaderRuxoMax::SampleTexture(TextureMap map, const Vector& uvw, const Vector& gridPoint) const {
    Texmap* texture = renderData.textures[map];
    // A slot without a map gives a default color.
    if (!texture) return {};
    // A new sampler for each call, so that concurrent lookups share no sampler state. No mesh is
    // set, so every map channel returns `uvw`, and no parent is set, so the map finds no lights.
    TextureSampler sampler;
    sampler.uvw = uvw;
    sampler.point = gridPoint;
    sampler.time = renderData.preparedTime;
    // Spans the whole grid from zero to its resolution, so box-relative coordinates run from -1 to
    // 1 across the volume.
    sampler.box = {Vector{}, resolution.toVector()};
    sampler.setTransforms(renderData.gridToWorld, renderData.gridToObject);
    return texture->EvalColor(sampler);
}

Vector VolumeShaderRuxoMax::getVelocity(const Vector& gridPoint) const {
    const ZorvaneFrameData* frame = channelFrames[ChannelSlot::velocity];
    if (!frame) return {};
    const Vec3i cell(saturateToInt(gridPoint.x), saturateToInt(gridPoint.y), saturateToInt(gridPoint.z));
    float velocity[3];
    // A point on whole coordinates, such as (3, 4, 5), is read straight from its cell. One such as
    // (3.5, 4, 5) differs from its integer version and has to be sampled. Both ways read three
    // consecutive channels starting at ChVelX.
    if (cell.toVector() == gridPoint) {
        frame->readCellChannels(cell, GridChannels::ChVelX, 3, velocity);
    } else {
        frame->sampleChannels(gridPoint, GridChannels::ChVelX, 3, velocity);
    }
    // The stored velocity is scaled by the playback speed and the motion blur multiplier, so
    // callers should not apply them again.
    return Vector(velocity[0], velocity[1], velocity[2]) * params.playSpeed * params.mbMult;
}

INode* VolumeShaderRuxoMax::getNode(int which) const {
    // For `secondNode` the pointer is really the host Object in disguise. The caller must cast it
    // back and never use it as an INode.
    return which == secondNode ? reinterpret_cast<INode*>(renderData.hostObject) : renderData.node;
}

void VolumeShaderRuxoMax::shadeIsosurfaceHit(RuxoContext& context) {
    if (renderInstance) renderInstance->fullShade(context, 0);
}

void VolumeShaderRuxoMax::setContextInstance(RuxoContext& context) {
    // An atmospheric volume is represented by its light instance, any other by its render
    // instance. If the one needed does not exist, the context keeps the instance it had.
    RuxRenderInstance* instance = flags.has(ShaderFlag::atmospheric) ? lightInstance : renderInstance.get();
    if (instance) context.renderInstance = instance;
}

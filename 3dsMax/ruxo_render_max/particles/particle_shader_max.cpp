/*
 * Connects the particle shader to the host and the renderer: it finds the active core, passes on
 * messages and progress, samples the host's texture maps and chooses the instance that shading
 * sees. prepareFrame drives a whole frame by preparing and then building. The reader and the
 * render object live in the record, so they are reached through owner. The parallel passes of a
 * build come back here through doParallelJob.
 */
#include "3dsMax/ruxo_render_max/particles/particle_shader_max.h"

#include "3dsMax/ruxo_render_max/cameras/render_camera.h"
#include "3dsMax/ruxo_render_max/exports.h"
#include "3dsMax/ruxo_render_max/gi_properties.h"
#include "3dsMax/ruxo_render_max/host_params.h"
#include "3dsMax/ruxo_render_max/light_instance.h"
#include "3dsMax/ruxo_render_max/particles/particle_frame.h"
#include "3dsMax/ruxo_render_max/particles/particle_render_object.h"
#include "3dsMax/ruxo_render_max/renderer_queries.h"
#include "3dsMax/ruxo_render_max/shader_progress.h"
#include "3dsMax/ruxo_render_max/texture_sampler.h"
#include "foundation/ruxutils/delete_owned.h"
#include "platform/host/texmap.h"
#include "platform/renderer/host_plugin/class_ids.h"
#include "platform/renderer/host_plugin/global_context.h"

using RuxUtils::RuxRenderInstance;

namespace {

/// An environment map looks along the direction that the shading passes as texture coordinates.
class ParticleShaderTexSampler final : public TextureSampler {
public:
    Point3 V() const override { return uvw; }
};

} // namespace

IParticleShader3dsMax* createParticleShaderRuxoMax(INode* node, INode* secondNode,
                                                   ParticleShaderRecord* owner) {
    return owner ? new ParticleShaderRuxoMax(node, secondNode, *owner) : nullptr;
}

void deleteParticleShaderRuxoMax(IParticleShader3dsMax* shader) {
    delete shader;
}

ParticleShaderRuxoMax::ParticleShaderRuxoMax(INode* node, INode* secondNode, ParticleShaderRecord& owner)
    : owner(owner) {
    renderData.node = node;
    renderData.secondNode = secondNode;
}

// Without a core, a sequence or a message receiver the text is dropped silently, so callers need
// not check for a renderer.
void ParticleShaderRuxoMax::notifyRenderer(const char* text) {
    const RuxUtils::SequenceData* sequence = renderCore ? renderCore->getSequenceData() : nullptr;
    if (sequence && sequence->messages) sequence->messages->notify(0, text);
}

void ParticleShaderRuxoMax::applyGIProperties(INode* node) {
    ::applyGIProperties(*this, node);
}

void ParticleShaderRuxoMax::bindRenderer(bool& progressAllowed, bool& warningsAllowed) {
    // A core from an earlier render is gone, whichever renderer is the current one now.
    renderCore = RuxUtils::isRuxoCurrentRenderer() ? RuxUtils::activeRenderer() : nullptr;
    const RuxUtils::SequenceData* sequence = renderCore ? renderCore->getSequenceData() : nullptr;
    // Progress is held back during a production IPR session and allowed in every other case,
    // including when there is no core or no sequence to ask.
    progressAllowed = !(sequence && RuxUtils::isProductionIPR(*sequence));
    warningsAllowed = true;
}

RuxRenderInstance* ParticleShaderRuxoMax::createLightInstance() {
    // Made anew on each call, because the choice between atmospheric and geometry may have
    // changed. The previous instance is destroyed here, so pointers to it must not be kept across
    // builds.
    lightInstance.reset(LightRuxoInstanceMax::create(renderData.node, flags.has(ShaderFlag::atmospheric)));
    return lightInstance.get();
}

RuxUtils::RuxRenderObject* ParticleShaderRuxoMax::getRenderObject() {
    // Made on first request and then reused until destroyRenderObject deletes it.
    if (!owner.renderObject) owner.renderObject = new ParticleShaderRuxoObjectMax(owner);
    return owner.renderObject;
}

void ParticleShaderRuxoMax::destroyRenderObject() {
    deleteOwned(owner.renderObject);
}

// Does nothing unless the render object's node takes part in the render and the record is neither
// suspended nor barred from preparing. Each of the two calls takes the build lock for itself, so
// the lock must not be expected to hold from one to the other.
void ParticleShaderRuxoMax::prepareFrame(Ticks time) {
    if (!owner.renderObject || !isRendered(owner.renderObject->node)) return;
    if (owner.recordFlags.has(ParticleRecordFlag::suspended) || !owner.prepareEnabled) return;
    prepareRenderData(owner, time);
    buildPerFrameData(owner);
}

ShutterInterval ParticleShaderRuxoMax::getMotionBlurInterval(Ticks time, INode* node,
                                                             const MotionBlurOverride* imposed) {
    return findShutterInterval(time, node, imposed);
}

void ParticleShaderRuxoMax::checkCameraType() {
    // The camera types whose image lies in a plane.
    constexpr RenderCameraType planarTypes[] = {RenderCameraType::standard, RenderCameraType::fishEye,
                                                RenderCameraType::orthographic,
                                                RenderCameraType::perspective};
    const std::optional<int32_t> type = readIntParam(hostCore().currentRenderer(true), u"camera_type");
    // A renderer without a "camera_type" parameter is treated as having a planar camera, so
    // depthMode is then on.
    depthMode = !type || std::ranges::count(planarTypes, RenderCameraType{*type}) > 0;
}

RuxUtils::ProgressCallback* ParticleShaderRuxoMax::getProgressCallback() {
    return beginProgress(renderData.progressWindow);
}

void ParticleShaderRuxoMax::progressSetText(const char* text) {
    setProgressText(renderData.progressWindow, text);
}

bool ParticleShaderRuxoMax::progressUpdate(int64_t done, int64_t total) {
    return updateProgress(renderData.progressWindow, done, total);
}

void ParticleShaderRuxoMax::progressEnd() {
    endProgress(renderData.progressWindow);
}

AColor ParticleShaderRuxoMax::SampleTexture(TextureMap map, const Vector& uvw, const Vector& point) const {
    // The cast makes a negative slot very large, so one comparison catches both ends of the range.
    // A bad slot or an empty one gives the default colour with alpha 1.
    Texmap* texture =
        static_cast<size_t>(map) < renderData.textures.size() ? renderData.textures[map] : nullptr;
    if (!texture) return {Color{}, 1.0f};
    ParticleShaderTexSampler sampler;
    sampler.uvw = uvw;
    sampler.point = point;
    sampler.time = renderData.preparedTime;
    sampler.box = renderData.textureBox;
    sampler.setTransforms(renderData.worldToObject, renderData.objectToGrid);
    // The map's own alpha is discarded, and the result is opaque.
    return {texture->EvalColor(sampler).color, 1.0f};
}

// Compares simulator nodes rather than shaders, so any shader of the linked liquid's simulator is
// excluded, not just the one linked here. Without a link nothing is excluded.
bool ParticleShaderRuxoMax::isShadowExcluded(const VolumeShader* other) const {
    return liquidShader && other && other->getNode(simulatorNode) == liquidShader->getNode(simulatorNode) &&
           flags.has(ShaderFlag::noLiquidShadows);
}

void ParticleShaderRuxoMax::setContextInstance(RuxoContext& context) {
    const auto* object = static_cast<const ParticleShaderRuxoObjectMax*>(owner.renderObject);
    RuxRenderInstance* const own = object ? object->getInstance() : nullptr;
    // Atmospheric particles shade as the light instance and geometry as its own render instance.
    // If the chosen one is null, the context keeps the instance it came with.
    if (RuxRenderInstance* instance = flags.has(ShaderFlag::atmospheric) ? lightInstance.get() : own)
        context.renderInstance = instance;
}

// Several threads may run this at once on the same reader and settings, so those must not change
// during a pass. The reader is null when multiplied particles are turned into records, because
// collectSystems has released it by then.
void ParticleShaderRuxoMax::doParallelJob(ZORUtils::Job& job) {
    collectParticles(job, *this, owner.reader.get(), collectionSettings);
}

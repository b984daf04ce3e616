/*
 * Gives the plug-in base classes for render objects, instances and lights their default behaviour.
 * An object's init notes its node and evaluated object, and an instance's init links the instance
 * to that object and to its own node. At a hit, fullShade asks GetMtl for the material and passes
 * the context on to its Shadeable. The callbacks for the start and end of renders and frames do
 * nothing here.
 */
#include "platform/host/light.h"
#include "platform/host/material.h"
#include "platform/host/node.h"
#include "platform/renderer/host_plugin/render_instance.h"
#include "platform/renderer/host_plugin/render_light.h"
#include "platform/renderer/host_plugin/render_object.h"
#include "platform/renderer/shading.h"

namespace RuxUtils {
namespace {

/// How a node without a material looks.
void shadeMattGrey(RuxoContext& context) {
    DiffuseBRDF brdf;
    brdf.diffuse = Color(0.5f);
    context.evalLights(brdf);
    brdf.traceForward(context);
}

} // namespace

RuxRenderObject::~RuxRenderObject() = default;

bool RuxRenderObject::init(const ObjectState& state, INode* firstNode, RuxoCore*) {
    node = firstNode;
    object = state.object;
    // A null node is reported as a failure, but both fields have been overwritten by then.
    return node != nullptr;
}

void RuxRenderObject::renderBegin(Ticks, RuxoCore*) {}
void RuxRenderObject::renderEnd(RuxoCore*) {}
void RuxRenderObject::frameBegin(Ticks, RuxoCore*) {}
void RuxRenderObject::frameEnd(RuxoCore*) {}

void RuxRenderObject::setDoesSceneOffset(bool does) {
    doesSceneOffset = does;
}

RuxRenderInstance::~RuxRenderInstance() = default;

void RuxRenderInstance::init(RuxRenderObject* object, INode* instanceNode, RuxoCore*, int32_t index) {
    renderObject = object;
    node = instanceNode;
    renderId = index;
}

void RuxRenderInstance::fullShade(RuxoContext& context, int32_t) {
    // Set before any shading, so that the material and the grey fallback both find this instance
    // in the context.
    context.renderInstance = this;
    // GetMtl can give null, and a host material need not offer MaterialShading. Where no interface
    // is found, the hit is shaded grey.
    auto* material = findInterface<MaterialShading>(GetMtl(context.hit.faceIndex));
    if (!material) return shadeMattGrey(context);
    material->getShadeable().shade(context, context.hit.shadeData, context.hit.shadeInstance);
}

RenderInstance* RuxRenderInstance::Next() const {
    return nullptr;
}

// This renderer runs its own light loop, and hands the host's materials no lights.
int RuxRenderInstance::NumLights() const {
    return 0;
}

LightDesc* RuxRenderInstance::Light(int) const {
    return nullptr;
}

bool RuxRenderInstance::CastsShadowsFrom(const ObjLightDesc&) const {
    // Depends on the node alone, whichever light is asked about. Without a node the answer is no.
    return node && node->castsShadows();
}

INode* RuxRenderInstance::GetINode() const {
    return node;
}

Object* RuxRenderInstance::GetEvalObject() const {
    return renderObject ? renderObject->object : nullptr;
}

uint32_t RuxRenderInstance::MtlRequirements(int, int) const {
    return 0;
}

Material* RuxRenderInstance::GetMtl(int) const {
    // The override wins over the node's own material. The face index is ignored, so all faces of
    // an instance get the same material.
    if (materialOverride) return materialOverride;
    return node ? node->material() : nullptr;
}

void RuxRenderInstance::renderBegin(Ticks, RuxoCore*) {}
void RuxRenderInstance::frameBegin(Ticks, RuxoCore*) {}
void RuxRenderInstance::frameEnd(RuxoCore*) {}
void RuxRenderInstance::renderEnd(RuxoCore*) {}

RuxRenderLight::~RuxRenderLight() = default;

void RuxRenderLight::addRenderChannel(int32_t index, int32_t) {
    // Without memory the light only goes missing from that channel.
    (void)renderChannels.append(index);
}

int32_t RuxRenderLight::getRenderChannelsCount() {
    return renderChannels.count();
}

int32_t RuxRenderLight::getRenderChannel(int32_t position) {
    // The caller keeps `position` between 0 and getRenderChannelsCount() - 1.
    return renderChannels[position];
}

} // namespace RuxUtils

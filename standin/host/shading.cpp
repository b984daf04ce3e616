/*
 * Supplies the shared parts of shading: direction changes that keep a vector's length, access to
 * render elements, the sum of the diffuse light, and the transforms of a light that follows a
 * node.
 */
#include "platform/host/light.h"
#include "platform/host/node.h"
#include "platform/host/shade_context.h"

Point3 ShadeContext::VectorToNoScale(const Point3& vector, RefFrame frame) const {
    // The converted vector gives only the direction. If a scaling frame turns length 2 into 6, the
    // result has length 2 again.
    return normalize(VectorTo(vector, frame)) * length(vector);
}

Point3 ShadeContext::VectorFromNoScale(const Point3& vector, RefFrame frame) const {
    return normalize(VectorFrom(vector, frame)) * length(vector);
}

int ShadeContext::renderElementCount() const {
    return globalContext && globalContext->renderer ? globalContext->renderer->renderElementCount() : 0;
}

RenderElement* ShadeContext::renderElement(int index) const {
    return globalContext && globalContext->renderer ? globalContext->renderer->renderElement(index) : nullptr;
}

Color ShadeContext::DiffuseIllum() {
    Color sum{};
    for (int index = 0; index < lightCount; ++index) {
        LightDesc* light = Light(index);
        Color color;
        Point3 direction;
        float cosine, coefficient;
        // The outputs start without values, so they are read only when Illuminate() returns true.
        if (light && light->Illuminate(*this, Normal(), color, direction, cosine, coefficient)) {
            sum += color * coefficient;
        }
    }
    return sum;
}

ObjLightDesc::ObjLightDesc(INode* node) : lightNode(node) {}

Point3 ObjLightDesc::LightPosition() const {
    return lightToWorld.offset;
}

void ObjLightDesc::Update(Ticks time) {
    // Without a node the transform stays as it was.
    if (lightNode) lightToWorld = lightNode->objectTransform(time);
}

void ObjLightDesc::UpdateGlobalLightLevel(const Color& level) {
    globalLightLevel = level;
}

void ObjLightDesc::UpdateViewDepParams(const Matrix3& worldToCamera) {
    // Built from lightToWorld, so Update() must run first for the same time, or the result follows
    // the light's earlier place.
    lightToCamera = lightToWorld.then(worldToCamera);
}

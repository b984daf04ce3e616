/*
 * Collects prepared volume shaders and the box around them, and passes each stretch of a ray to
 * the library together with the effect itself, whose overrides give access to the lists. `add`
 * extends volumes, bounds and exclusions; `clear` resets all three together.
 */
#include "standin/simulator/volume_effect.h"

#include "platform/simulator/volume_shader_interface.h"
#include "standin/renderer/box_crossing.h"
#include "standin/renderer/host_plugin/ray_shade_context.h"

namespace standin {

bool VolumeEffect::add(IVolumeShader3dsMax& shader) {
    const VolumeShaderRenderData& data = shader.getRenderData();
    return add(*data.shader, shader.getBoundingBox()) &&
           (data.fireLightNodes.empty() || exclusions.appendOrKeep({data.node, &shader}));
}

bool VolumeEffect::add(VolumeShader& shader, const Box& worldBox) {
    bounds.grow(worldBox);
    return volumes.appendOrKeep(&shader);
}

void VolumeEffect::clear() {
    volumes.clear();
    exclusions.clear();
    bounds = Box::empty();
}

void VolumeEffect::shade(RuxUtils::RuxoContext& context, const Vector& from, const Vector& to, Color& color,
                         Color& opacity) {
    RayShadeContext hostContext(context);
    // The library takes opacity before colour, the reverse of this method's order; swapped
    // pointers would still compile.
    library.atmosVolumeShadeRuxo(this, &hostContext, &from, &to, &opacity, &color);
}

bool VolumeEffect::hitsBounds(float, const Point3& start, const Point3& direction, float length) {
    return crossesBox({start, direction}, 0.0f, length, bounds);
}

} // namespace standin

/*
 * Carries a volume primitive through a render, with both the ray tables and the geometry generator
 * held by `owner`. The tables are created when the render begins, reset as a frame begins and
 * cleared when the render ends; the generator joins the geometry server in `compileGeometry` and
 * may leave it in `frameEnd`.
 */
#include "3dsMax/ruxo_render_max/zorvane_instance.h"

#include "3dsMax/ruxo_render_max/render_progress.h"
#include "platform/renderer/host_plugin/global_context.h"
#include "render/volume/primitive/volume_shader_ruxo.h"

void ZorvaneRuxoInstanceMax::renderBegin(Ticks time, RuxoCore* core) {
    RuxRenderInstance::renderBegin(time, core);
    // Tables that cannot be made now are tried again when the frame begins.
    owner.rayDataTables.create(core->getSequenceData()->threadCount);
}

void ZorvaneRuxoInstanceMax::frameBegin(Ticks time, RuxoCore* core) {
    renderFlags.set(RuxUtils::InstanceFlag::ownGeometry);
    RuxRenderInstance::frameBegin(time, core);
    if (!owner.rayDataTables.reset(core->getSequenceData()->threadCount)) abortOutOfMemory();
}

void ZorvaneRuxoInstanceMax::compileGeometry(RuxoCore* core) {
    RuxUtils::GeometryServer& geometry = *core->getSequenceData()->geometry;
    RuxGeomGenerator& generator = owner.geomGenerator;
    const int32_t generatorId = geometry.newPrimitiveId();
    // The first id goes to `addPrimitive` and this second one stays in the generator, so swapping
    // the two calls would swap the ids.
    generator.id = geometry.newPrimitiveId();
    generator.ownerData = this;
    geometry.addPrimitive(generator, generator, generatorId);
}

void ZorvaneRuxoInstanceMax::frameEnd(RuxoCore* core) {
    RuxRenderInstance::frameEnd(core);
    // Otherwise the generator stays registered after the frame.
    if (RuxUtils::needsClearGeometry(core))
        core->getSequenceData()->geometry->removePrimitive(owner.geomGenerator);
}

void ZorvaneRuxoInstanceMax::renderEnd(RuxoCore* core) {
    RuxRenderInstance::renderEnd(core);
    owner.rayDataTables.clear();
}

Vector ZorvaneRuxoInstanceMax::getShadingNormal(const RuxoContext& context) {
    return context.backSide ? -context.hit.normal : context.hit.normal;
}

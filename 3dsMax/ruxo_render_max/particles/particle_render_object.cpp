/*
 * Ties the building of particles to the renderer's callbacks for particles rendered as geometry.
 * The render object hands out one instance; its renderBegin records the core and the instance,
 * each frameBegin prepares and builds that frame's particles, and renderEnd undoes what
 * renderBegin recorded.
 */
#include "3dsMax/ruxo_render_max/particles/particle_render_object.h"

#include "3dsMax/ruxo_render_max/particles/particle_shader_max.h"
#include "3dsMax/ruxo_render_max/zorvane_instance.h"

using RuxUtils::RuxRenderInstance;

namespace {

/// Builds the particles at the start of each frame.
class PartShaderRuxoInstanceMax final : public ZorvaneRuxoInstanceMax {
public:
    explicit PartShaderRuxoInstanceMax(ParticleShaderRuxoMax& shader)
        : ZorvaneRuxoInstanceMax(shader), iface(shader) {}

    void renderBegin(Ticks time, RuxoCore* core) override {
        ZorvaneRuxoInstanceMax::renderBegin(time, core);
        owner.instanceShadeData = this;
        owner.renderCore = core;
    }

    void frameBegin(Ticks time, RuxoCore* core) override {
        ZorvaneRuxoInstanceMax::frameBegin(time, core);
        iface.prepareFrame(time);
    }

    void renderEnd(RuxoCore* core) override {
        // Cleared so that nothing keeps a pointer to this instance or to the core once the render
        // is over.
        owner.instanceShadeData = nullptr;
        owner.renderCore = nullptr;
        owner.worldBox = VolumeShaderRuxo::emptyWorldBox;
        ZorvaneRuxoInstanceMax::renderEnd(core);
    }

private:
    IParticleShader3dsMax& iface;
};

} // namespace

RuxRenderInstance* ParticleShaderRuxoObjectMax::newRenderInstance(INode* instanceNode,
                                                                  RuxUtils::RuxoCore* core, int32_t index) {
    ParticleShaderRuxoMax* shader = ParticleShaderRuxoMax::of(owner);
    // A repeated request for the same node gets the existing instance, initialized again with the
    // new core and index. Another node is refused while that instance exists.
    if (!shader || !owner.isOn("geommode") || (instance && instance->node != instanceNode)) return nullptr;
    if (!instance) instance.reset(new PartShaderRuxoInstanceMax(*shader));
    if (instance) instance->init(this, instanceNode, core, index);
    return instance.get();
}

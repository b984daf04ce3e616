#pragma once

#include "platform/renderer/host_plugin/render_light.h"
#include "platform/simulator/fire_light_desc.h"
#include "render/volume/fire_lights/fire_lights.h"

/// A fire's light as the host and the renderer meet it. The main plug-in deletes it, before its source.
class FireLightsRuxoMax final : public FireLightDesc, public RuxUtils::RuxRenderLight, public FireLightsRuxo {
public:
    using MaxHeapOperators::operator new;
    using MaxHeapOperators::operator delete;

    FireLightsRuxoMax(INode* node, const VolumeShader* source);

    BaseInterface* GetInterface(InterfaceId wanted) override;
    /// For the host's materials. It answers only the renderer's own shade contexts.
    bool Illuminate(ShadeContext& context, const Point3& normal, Color& color, Point3& direction,
                    float& cosine, float& diffuseCoefficient) override;

    void turnDark() override { dark = true; }
    bool fill(std::span<const FireLightProps> samples, const FireLightSettings& settings) override;
    bool hasSelfShadows() const override { return selfShadow != 0; }

    void prepareForRender(RuxUtils::RuxoCore* core) override;

    // The render light and the light set are each a LightInterface, and these serve both.
    RuxUtils::PluginBase* getPlugin() override { return nullptr; }
    Color computeLighting(RuxUtils::RuxoContext& context, RuxUtils::BRDFSampler& brdf,
                          bool indirectOnly) override {
        return FireLightsRuxo::computeLighting(context, brdf, indirectOnly);
    }
    bool emitPhoton(RuxUtils::RuxoContext& context, float energy) override {
        return FireLightsRuxo::emitPhoton(context, energy);
    }
    RuxUtils::LightSampler* newLightSampler(RuxUtils::RuxoContext& context) override {
        return FireLightsRuxo::newLightSampler(context);
    }
    void deleteLightSampler(const RuxUtils::RuxoContext& context, RuxUtils::LightSampler* sampler) override {
        FireLightsRuxo::deleteLightSampler(context, sampler);
    }
    void addRenderChannel(int32_t index, int32_t pathFilter) override;

    /// A source with grid-based self-shadowing lights its own smoke, and is refused here.
    bool acceptsContext(const RuxUtils::RuxoContext& context) const override;
    const VolumeShader* getOwner() const override { return source; }
    ObjLightDesc* getHostLight() override { return this; }

private:
    const VolumeShader* source;
    bool dark = false;
};

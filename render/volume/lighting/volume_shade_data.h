#pragma once

#include "platform/renderer/light.h"
#include "platform/renderer/shading.h"

/// The shade data of a point in a volume: it has no surface, but it may have lights of its own.
class VolumeShadeData final : public RuxUtils::ShadeDataBase, public RuxUtils::LightListInterface {
public:
    using RuxoContext = RuxUtils::RuxoContext;

    RuxUtils::PluginInterface* getInterface(RuxUtils::InterfaceID id) override {
        if (id == LightListInterface::interfaceID) return static_cast<LightListInterface*>(this);
        if (RuxUtils::PluginInterface* own = ShadeDataBase::getInterface(id)) return own;
        return source ? source->getInterface(id) : nullptr;
    }
    PluginBase* getPlugin() override { return this; }
    const RuxUtils::LightList* getLightList() override { return lightList; }

    Vector getUVW(const RuxoContext&, int32_t) override { return {}; }
    RuxUtils::UVWDerivatives getUVWDerivatives(const RuxoContext&, int32_t) override { return {}; }
    Transform getUVWBases(const RuxoContext&, int32_t) override { return {}; }
    Vector getShadingNormal(const RuxoContext&) override { return {}; }
    Transform getLocalUVWTransform(const RuxoContext&, int32_t) override { return {}; }
    Vector getMapChannelVector(const RuxoContext&, int32_t) override { return {}; }

    /// Answers the interfaces that this object does not have; may be null.
    PluginBase* source = nullptr;
    const RuxUtils::LightList* lightList = nullptr;
};

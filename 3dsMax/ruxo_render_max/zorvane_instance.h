#pragma once

#include "3dsMax/ruxo_render_max/meshless_instance.h"
#include "platform/renderer/shading.h"

class VolumeShaderRuxo;

/// Puts a volume primitive into a render, and keeps the state that its rays need on each thread.
class ZorvaneRuxoInstanceMax : public MeshlessInstance, public RuxUtils::ShadeDataBase {
public:
    using RuxoContext = RuxUtils::RuxoContext;
    using RuxoCore = RuxUtils::RuxoCore;

    explicit ZorvaneRuxoInstanceMax(VolumeShaderRuxo& owner) : owner(owner) {}

    void renderBegin(Ticks time, RuxoCore* core) override;
    /// Aborts the render when the threads' state finds no memory, since no ray would hit the primitive.
    void frameBegin(Ticks time, RuxoCore* core) override;
    void compileGeometry(RuxoCore* core) override;
    void frameEnd(RuxoCore* core) override;
    void renderEnd(RuxoCore* core) override;

    Vector getUVW(const RuxoContext&, int32_t) override { return {}; }
    RuxUtils::UVWDerivatives getUVWDerivatives(const RuxoContext&, int32_t) override { return {}; }
    Transform getUVWBases(const RuxoContext&, int32_t) override { return Transform::identity(); }
    Vector getShadingNormal(const RuxoContext& context) override;
    Transform getLocalUVWTransform(const RuxoContext&, int32_t) override { return Transform::identity(); }
    Vector getMapChannelVector(const RuxoContext&, int32_t) override { return up; }
    int32_t getRenderID(const RuxoContext&) override { return renderId; }

protected:
    VolumeShaderRuxo& owner;
};

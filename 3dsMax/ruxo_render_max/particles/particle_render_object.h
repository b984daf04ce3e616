#pragma once

#include "platform/renderer/host_plugin/render_instance.h"
#include "platform/renderer/host_plugin/render_object.h"

#include <memory>

class ParticleShaderRecord;

/// A particle shader in a render. Its particles lie in world space, so it has one instance at most.
class ParticleShaderRuxoObjectMax final : public RuxUtils::RuxRenderObject {
public:
    using RuxRenderInstance = RuxUtils::RuxRenderInstance;

    explicit ParticleShaderRuxoObjectMax(ParticleShaderRecord& owner) : owner(owner) {}

    /// Null for atmospheric particles, and for a second node.
    RuxRenderInstance* newRenderInstance(INode* instanceNode, RuxUtils::RuxoCore* core,
                                         int32_t index) override;
    void deleteRenderInstance(RuxRenderInstance*) override { instance.reset(); }

    RuxRenderInstance* getInstance() const { return instance.get(); }

private:
    ParticleShaderRecord& owner;
    std::unique_ptr<RuxRenderInstance> instance;
};

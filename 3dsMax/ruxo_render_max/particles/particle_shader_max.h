#pragma once

#include "platform/renderer/host_plugin/render_instance.h"
#include "platform/simulator/particle_shader_interface.h"
#include "platform/simulator/particle_shader_record.h"
#include "render/particles/shading/particle_shader_ruxo.h"

/// The particles of one particle shader, bound to the host: their maps, their progress window and their
/// render object.
class ParticleShaderRuxoMax final : public ParticleShaderRuxo, public IParticleShader3dsMax {
public:
    ParticleShaderRuxoMax(INode* node, INode* secondNode, ParticleShaderRecord& owner);
    ~ParticleShaderRuxoMax() override { destroyRenderObject(); }

    /// Null while the record has no shader.
    static ParticleShaderRuxoMax* of(ParticleShaderRecord& record) {
        return static_cast<ParticleShaderRuxoMax*>(record.shader);
    }

    VolumeShader* getVolumeShader() override { return this; }
    IZorvaneParticleRendData* getParticleRendData() override { return this; }
    ParticleShaderRenderData& getRenderData() override { return renderData; }
    ParticleShaderCommon& getParticleShaderCommon() override { return *this; }
    void freeFrameData() override { ParticleShaderRuxo::freeFrameData(); }
    void notifyRenderer(const char* text) override;
    void applyGIProperties(INode* node) override;
    void bindRenderer(bool& progressAllowed, bool& warningsAllowed) override;
    RuxUtils::RuxRenderInstance* createLightInstance() override;
    RuxUtils::RuxRenderObject* getRenderObject() override;
    void destroyRenderObject() override;
    void prepareFrame(Ticks time) override;
    void setTransforms() override { setTransform(); }
    void updateBoundingBox() override { getWorldBoundingBox(params.motionBlurOn); }
    ShutterInterval getMotionBlurInterval(Ticks time, INode* node,
                                          const MotionBlurOverride* imposed) override;
    void checkCameraType() override;

    RuxUtils::ProgressCallback* getProgressCallback() override;
    void progressSetText(const char* text) override;
    bool progressUpdate(int64_t done, int64_t total) override;
    void progressEnd() override;
    /// Always opaque, and black for a map that is not set.
    AColor SampleTexture(TextureMap map, const Vector& uvw, const Vector& point) const override;
    bool isShadowExcluded(const VolumeShader* other) const override;
    INode* getNode(int which) const override {
        return which == secondNode ? renderData.secondNode : renderData.node;
    }

    void setContextInstance(RuxoContext& context) override;

    /// Collects from the record's `reader` with `collectionSettings`.
    void doParallelJob(ZORUtils::Job& job) override;
    /// This one names the jobs; the renderer asks the other, which is not const.
    const char* getName() const override { return "ParticleShaderRuxoMax"; }
    using VolumeShaderRuxo::getName;

    /// The build sets them before it starts the jobs.
    CollectionSettings collectionSettings;

private:
    ParticleShaderRenderData renderData;
    ParticleShaderRecord& owner;
    std::unique_ptr<RuxUtils::RuxRenderInstance> lightInstance;
};

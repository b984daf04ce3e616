#pragma once

#include "3dsMax/ruxo_render_max/volume_instance.h"
#include "platform/simulator/volume_shader_interface.h"
#include "render/volume/primitive/volume_shader_ruxo.h"

class FireLightObject;

/// The volume of one simulator node, bound to the host: its maps, its progress window, its render instance
/// and its fire light.
class VolumeShaderRuxoMax final : public VolumeShaderRuxo, public IVolumeShader3dsMax {
public:
    VolumeShaderRuxoMax(INode* node, Object* hostObject);

    /// Hands the shader to a render as the instance of `node`. Null when the shader has no render instance.
    RuxUtils::RuxRenderInstance* bindInstance(RuxUtils::RuxRenderObject& object, INode* node,
                                              RuxUtils::RuxoCore* core, int32_t index, void* instanceData);

    VolumeShader* getVolumeShader() override { return this; }
    VolumeShaderRenderData& getRenderData() override { return renderData; }
    Box getBoundingBox() override { return worldBox; }
    TransparencyMapResult buildTransparencyMap(int threads) override;
    bool prepareMotionBlur(int threads) override;
    void createFireLights(SimulatorRecord& simulator) override;
    bool setupLighting(SimulatorRecord& simulator, Ticks time) override;
    void clearFireLightObject() override { fireLightObject = nullptr; }
    RuxUtils::RuxRenderInstance* setTransforms(bool motionBlur, const Matrix3& open,
                                               const Matrix3& close) override;
    void checkRenderSettings(SimulatorRecord& simulator, bool quiet) override;
    void applyGIProperties(INode* node) override;
    void setupThreadBlocks(bool withBlocks) override;
    RuxUtils::RuxRenderInstance* createLightInstance() override;
    bool isOwnFireLight(const RuxoContext& shadowRay, bool& ownShadow) override;
    ShutterInterval getMotionBlurInterval(Ticks time, INode* node,
                                          const MotionBlurOverride* imposed) override;
    Matrix3 getSimulatorTransform(INode* node, Ticks time) override;

    RuxUtils::ProgressCallback* getProgressCallback() override;
    void progressSetText(const char* text) override;
    bool progressUpdate(int64_t done, int64_t total) override;
    void progressEnd() override;
    AColor SampleTexture(TextureMap map, const Vector& uvw, const Vector& gridPoint) const override;
    bool hasTexture(TextureMap map) const override { return renderData.textures[map] != nullptr; }
    Vector getVelocity(const Vector& gridPoint) const override;
    /// The second "node" is the host object; the caller casts it back.
    INode* getNode(int which) const override;

    void shadeIsosurfaceHit(RuxoContext& context) override;
    void setContextInstance(RuxoContext& context) override;

private:
    VolumeShaderRenderData renderData;
    /// Null when there was no memory for it.
    std::unique_ptr<VolumeShaderRuxoInstanceMax> renderInstance;
    /// Not owned.
    RuxUtils::RuxRenderInstance* lightInstance = nullptr;
    /// The scene owns it.
    FireLightObject* fireLightObject = nullptr;
};

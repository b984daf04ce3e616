#pragma once

#include "platform/simulator/volume_shader_interface.h"

class IZorvaneParticleRendData;
class ParticleShaderCommon;

namespace RuxUtils {
class RuxRenderObject;
}

/// The host's side of one particle shader.
struct ParticleShaderRenderData {
    void* reserved0 = nullptr;
    /// The particle shader's node. Without one nothing is prepared or built.
    INode* node = nullptr;
    INode* secondNode = nullptr;
    std::unique_ptr<MotionBlurOverride> motionBlurOverride;
    /// The reflection, environment and colour maps.
    RuxUtils::EnumArray<TextureMap, Texmap*, 3> textures{};
    Ticks preparedTime = 0;
    /// Whatever their names say, these take the point at which a map is sampled to the world, and to the
    /// object's space.
    Matrix3 worldToObject = Matrix3::identity();
    Matrix3 objectToGrid = Matrix3::identity();
    Box textureBox{Vector(0.0f), Vector(1.0f)};
    float reserved1 = 1.0f;
    /// Made on first use.
    std::unique_ptr<RuxUtils::ProgressCallback> progressWindow;
};
static_assert(sizeof(ParticleShaderRenderData) == 192 &&
              offsetof(ParticleShaderRenderData, preparedTime) == 56 &&
              offsetof(ParticleShaderRenderData, progressWindow) == 184);

/// One particle shader as the main plug-in drives it. It is deleted through the library's export, before its
/// record. No ray may be traced while an operation changes it.
class IParticleShader3dsMax {
public:
    virtual ~IParticleShader3dsMax() = default;

    virtual VolumeShader* getVolumeShader() = 0;
    virtual IZorvaneParticleRendData* getParticleRendData() = 0;
    virtual ParticleShaderRenderData& getRenderData() = 0;
    virtual ParticleShaderCommon& getParticleShaderCommon() = 0;
    /// Frees the frame's particles and lets go of the linked liquid.
    virtual void freeFrameData() = 0;

    /// Tells the bound renderer that the particles cannot be rendered.
    virtual void notifyRenderer(const char* /*text*/) {}
    virtual void applyGIProperties(INode*) {}
    /// Binds the render in progress. An interactive one allows no progress window.
    virtual void bindRenderer(bool& progressAllowed, bool& warningsAllowed) {
        progressAllowed = warningsAllowed = true;
    }
    /// The instance that lights atmospheric particles, or null. The shader keeps it until the next call.
    virtual RuxUtils::RuxRenderInstance* createLightInstance() { return nullptr; }

    /// Made once and kept in the record. Null when memory runs out.
    virtual RuxUtils::RuxRenderObject* getRenderObject() { return nullptr; }
    virtual void destroyRenderObject() {}
    /// Reads the settings and builds the particles, if the render object has been given a node that is
    /// rendered. The render instance calls it; for atmospheric particles the main plug-in does.
    virtual void prepareFrame(Ticks /*time*/) {}

    /// These two give the primitive its box: that of the built tree, and that of the fog's grid.
    virtual void setTransforms() {}
    virtual void updateBoundingBox() {}
    /// From `imposed` if given, else from the renderer.
    virtual ShutterInterval getMotionBlurInterval(Ticks time, INode* node,
                                                  const MotionBlurOverride* imposed) = 0;
    /// Learns from the renderer's camera type how the width of a pixel grows.
    virtual void checkCameraType() = 0;
};

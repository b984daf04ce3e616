#pragma once

#include "platform/simulator/volume_render_data.h"
#include "volume/transparency_map.h"

class SimulatorRecord;

namespace RuxUtils {
class RuxoContext;
class RuxRenderInstance;
} // namespace RuxUtils

/// The shutter of one node at one time.
struct ShutterInterval {
    bool motionBlur = false;
    Ticks start = 0;
    Ticks end = 0;
    /// The render has a velocity channel, which needs the interval even without motion blur.
    bool velocityChannel = false;

    float lengthInFrames() const {
        return static_cast<float>((double{1} * end - start) / GetTicksPerFrame());
    }
    /// Counted from `time`.
    float centreInFrames(Ticks time) const {
        return static_cast<float>((0.5 * start + 0.5 * end - time) / GetTicksPerFrame());
    }
};

/// One simulator node's volume shader as the main plug-in drives it. It is deleted through the library's
/// exports. No ray may be traced while an operation changes it.
class IVolumeShader3dsMax {
public:
    virtual ~IVolumeShader3dsMax() = default;

    virtual VolumeShader* getVolumeShader() = 0;
    virtual VolumeShaderRenderData& getRenderData() = 0;
    /// In world space, over the whole shutter interval.
    virtual Box getBoundingBox() = 0;

    // For these two passes a thread count of -1 is the default one.
    virtual TransparencyMapResult buildTransparencyMap(int threads) = 0;
    /// True when the user stopped it.
    virtual bool prepareMotionBlur(int threads) = 0;

    /// Adds a FireLightObject and its node to the scene, if the simulator's fire is to light it.
    virtual void createFireLights(SimulatorRecord& simulator) = 0;
    /// Gathers the fire into that light. False, and the render is aborted, when the user stopped it or
    /// memory ran out.
    virtual bool setupLighting(SimulatorRecord& simulator, Ticks time) = 0;
    /// To be called before the scene deletes the light object.
    virtual void clearFireLightObject() = 0;

    /// Takes the node's transforms, after the grid's have been set. Returns the render instance, or null.
    virtual RuxUtils::RuxRenderInstance* setTransforms(bool motionBlur, const Matrix3& open,
                                                       const Matrix3& close) = 0;
    /// Warns of renderer settings that spoil the volume, unless `quiet`.
    virtual void checkRenderSettings(SimulatorRecord& simulator, bool quiet) = 0;
    virtual void applyGIProperties(INode* node) = 0;
    /// Ties the shader to its render instance; `withBlocks` also to the renderer and its threads.
    virtual void setupThreadBlocks(bool withBlocks) = 0;

    /// The instance that lights an atmospheric volume, or null. The caller deletes it, after the render.
    virtual RuxUtils::RuxRenderInstance* createLightInstance() = 0;
    /// Whether the volume must cast no shadow on this ray, because the ray leads to its own fire light and
    /// that light has no self-shadows. Where that light does have them, `ownShadow` is set instead.
    virtual bool isOwnFireLight(const RuxUtils::RuxoContext& shadowRay, bool& ownShadow) = 0;

    /// From `imposed` if given, else from the renderer.
    virtual ShutterInterval getMotionBlurInterval(Ticks time, INode* node,
                                                  const MotionBlurOverride* imposed) = 0;
    /// From the simulator's space to the renderer's world.
    virtual Matrix3 getSimulatorTransform(INode* node, Ticks time) = 0;
};

#pragma once

#include "foundation/ruxutils/plugin_base.h"
#include "platform/renderer/context.h"
#include "platform/renderer/geometry.h"
#include "platform/renderer/settings.h"

namespace RuxUtils {

class AdaptiveColorSampler;
class ProgressCallback;

class RayServer {
public:
    /// The nearest hit on the context's ray beyond its `mint`. Neither the serial nor the context's hit
    /// changes.
    virtual HitKind nextHit(RuxoContext& context, HitRecord& record) = 0;
    /// Gives the context's ray a new serial and shades it hit by hit, into `result` or, for a shadow ray,
    /// into `occlusion`.
    virtual void trace(RuxoContext& context) = 0;

protected:
    ~RayServer() = default;
};

/// The render's random numbers, all in [0, 1). They depend on sample states alone, never on the thread.
class Sampler {
public:
    /// The mean of max(1, `count`) samples.
    virtual Color sampleColor(AdaptiveColorSampler& integrand, RuxoContext& context, RuxoContext& child,
                              int32_t count, int32_t lightIndex, float importance) = 0;
    /// One coordinate of the context's current sample.
    virtual float value(const RuxoContext& context, int32_t dimension) = 0;
    /// Draws a number and moves on. Photons draw theirs here too.
    virtual float next(SampleState& state) = 0;
    /// Nonzero when BRDFs at this context are to weigh their light samples.
    virtual int32_t weighsLightSamples(const RuxoContext& context) = 0;

protected:
    ~Sampler() = default;
};

class GIEngine {
public:
    /// The mean radiance that reaches the context's hit by way of other objects.
    virtual Color getIrradiance(RuxoContext& context) = 0;
    /// Whether its rays also find lights, so that direct light must be weighed against them.
    virtual bool findsLights(const RuxoContext& context) = 0;

protected:
    ~GIEngine() = default;
};

/// Lends sets of channel values to a context's thread.
class RenderChannelPool {
public:
    /// Its values are undefined until a layer is selected.
    virtual RenderChannelValues* newValues(const RuxoContext& context) = 0;
    virtual void releaseValues(const RuxoContext& context, RenderChannelValues* values) = 0;

protected:
    ~RenderChannelPool() = default;
};

/// Where plug-ins report that they could not do their part of a render.
class MessageSink {
public:
    virtual void notify(int32_t code, const char* text) = 0;

protected:
    ~MessageSink() = default;
};

/// The settings and the services of a render. Only `progress` and `messages` may be null.
struct SequenceData {
    RenderSettings settings;
    int32_t threadCount = 1;
    GeometryServer* geometry = nullptr;
    RayServer* rayServer = nullptr;
    Sampler* sampler = nullptr;
    GIEngine* gi = nullptr;
    RenderChannelPool* channelPool = nullptr;
    ProgressCallback* progress = nullptr;
    MessageSink* messages = nullptr;
};

/// Lends a context to code that runs outside the render threads.
class ContextProvider {
public:
    virtual RuxoContext* borrowContext() = 0;
    virtual void returnContext(RuxoContext* context) = 0;

protected:
    ~ContextProvider() = default;
};

/// The renderer as plug-ins see it. Its interfaces are the `RuxoObjectList`s, `ShutterInterface` and
/// `TransformService`.
class RuxoCore : public PluginBase {
public:
    /// Null while no render has been set up.
    virtual SequenceData* getSequenceData() = 0;
    virtual const CameraRecord& getCamera() = 0;
    /// The provider for that render thread, or null.
    virtual ContextProvider* getContextProvider(int32_t threadIndex) = 0;
};

class RuxoRenderer : public RuxoCore {
public:
    /// The descriptor index of a light select's render channel, or -1.
    virtual int32_t getRemappedLightSelectIndex(int32_t lightSelect) = 0;
};

class ShutterInterface : public PluginInterface {
public:
    static constexpr InterfaceID interfaceID = 0x77CFB2B2;
    InterfaceID getInterfaceID() override { return interfaceID; }

    /// From 0.5, for a shutter that is fully open for just an instant, to 1, for one that opens at once.
    virtual float getEfficiency() = 0;
};

/// Places the instance that is being made, when it comes from an instancer rather than from a node.
class TransformService : public PluginInterface {
public:
    /// The ids that the service has had, newest first.
    static constexpr InterfaceID interfaceIDs[] = {0x2018191203, 0x2018310523, 0x2016020123, 0x2014071721};

    /// The service under the first id that the core answers, or null. Accepts a null core.
    static TransformService* of(PluginBase* core) {
        for (const InterfaceID id : interfaceIDs) {
            if (auto* service = core ? core->getInterface(id) : nullptr)
                return static_cast<TransformService*>(service);
        }
        return nullptr;
    }

    /// Object to world, at a moment of the shutter interval.
    virtual Transform getTransform(double time) = 0;
};

class AssetManager {
public:
    /// Where the file that a scene calls `path` is found on this machine.
    virtual RuxoStringRef resolve(const RuxoStringRef& path) = 0;

protected:
    ~AssetManager() = default;
};

// Imported from the renderer's core library.

AssetManager& getRuxoAssetManager();
bool isProductionIPR(const SequenceData& sequence);

} // namespace RuxUtils

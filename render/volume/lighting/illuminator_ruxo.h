#pragma once

#include "platform/renderer/context.h"
#include "render/volume/lighting/enclosing_volumes.h"
#include "render/volume/lighting/volume_shade_data.h"
#include "volume/lighting/illuminator.h"

class MyWhiteBRDF;
class VolumeShaderRuxo;

/// Lights a volume's samples with the renderer's lights, and fills its render channels and light selects.
///
/// Every shader that it is given must be a `VolumeShaderRuxo`. While it is unbound, every operation gives
/// its neutral answer.
class IlluminatorRuxo final : public Illuminator {
public:
    using RuxoContext = RuxUtils::RuxoContext;

    /// When the light selects and channel values of a lit sample join the ray's.
    enum class Merging {
        /// At once: the ray is shaded one sample at a time.
        onIlluminate,
        /// In `addLightingResult`, with the weight that an atmospheric integrator gives the sample.
        onAddLightingResult,
    };

    IlluminatorRuxo() = default;
    IlluminatorRuxo(RuxoContext& rayContext, Merging mode) { bind(rayContext, mode); }

    /// The node flags that hide a volume from a camera, reflection or refraction ray of that context.
    static Flags<NodeFlag> flagsThatHideFrom(const RuxoContext& rayContext);

    /// Forgets the last ray and starts on that of `rayContext`.
    void bind(RuxoContext& rayContext, Merging mode);
    /// Goes on with the same ray, whose context is now at this address.
    void resume(RuxoContext& rayContext) { context = &rayContext; }
    /// Forgets the channel values and light selects of the layer before.
    void clearLayer();
    RuxoContext* getContext() const { return context; }

    Color illuminate(const Vector& gridPoint, const Color& filter, LightSampleList* lightSamples,
                     RuxUtils::LightingResult* lightSelects) override;
    int getLightCount() override { return context ? context->diffuseDepth : 0; }
    float getRandom() override;
    void setVolumeShader(VolumeShader* volume) override;
    void begin() override;
    void flushLightSelects() override;
    void scaleTransmittance(Color& light, const RaySegment& segment) override;
    bool getEnclosingInfo(const EnclosureQuery& query, RaySegment& segment, EnclosureInfo& info) override;
    bool traceSecondary(const SecondaryRays& rays, RaySegment& segment, SecondaryLight& light) override;
    void getContextFlags(bool& caustics, bool& specular) override;
    void getCameraFrames(Vector& dOdx, Vector& dOdy, Vector& dDdx, Vector& dDdy) override;
    void initPixelCone() override;
    bool isBlack() override;
    void scaleResults(float factor) override;
    void addLightingResult(const Color& weight) override;

    /// The light cache's blend of its cells' light selects for the last sample, before `albedo`. It counts
    /// only while `cacheSelects` is set.
    RuxUtils::LightingResult cachedSelects;
    bool cacheSelects = false;
    /// The light selects of the samples that were lit directly.
    RuxUtils::LightingResult ownSelects;
    VolumeShadeData shadeData;

private:
    /// Also returns the channel values that the child was lent.
    struct LightingContextReleaser {
        void operator()(RuxoContext* lighting) const;
    };
    using LightingContext = std::unique_ptr<RuxoContext, LightingContextReleaser>;

    VolumeShaderRuxo& primitive() const;

    bool ignoresGiRay() const;
    void placeChild(const Vector& gridPoint, const Color& filter);
    void detachChildFromRay(const Vector& point, const Color& filter);
    void prepareChildResults(bool hasOwnSelects);
    Color gatherDirectLight(MyWhiteBRDF& brdf);
    Color gatherIndirectLight(const Color& filter);
    void mergeChild(const Color& weight);

    void requestListedChannels(const RuxUtils::RuxoObjectList& list);
    void writeChannels();

    bool leaveGlass(const EnclosureQuery& query, RaySegment& segment);
    Color reflectionWeight(const SecondaryRays& rays) const;
    Color traceRay(const Color& weight, const RuxUtils::Ray& line, RuxUtils::RayFlag kind);

    RuxoContext* context = nullptr;
    Merging merging = Merging::onIlluminate;
    /// Stands at the sample being lit, and stays until that sample has been merged.
    LightingContext child;
    EnclosingVolumeProbe probe;
};

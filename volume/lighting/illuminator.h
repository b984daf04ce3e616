#pragma once

#include "foundation/ruxutils/enum_array.h"
#include "foundation/ruxutils/grow_table.h"
#include "volume/lighting/secondary_rays.h"
#include "volume/shader_flags.h"

namespace RuxUtils {
class LightingResult;
}

/// What kind of ray is being shaded.
enum class RayState : uint32_t {
    /// Samples are lit directly. The light cache sets it while it works, so that it never calls itself.
    bypassLightCache = 0x1,
    /// The light cache sets these two while it lights a cell, whose light must not depend on the ray.
    probeEnclosingVolumes = 0x2,
    freshPrimary = 0x4,
    globalIllumination = 0x8,
    /// The ray left the volume that was last given to `setVolumeShader`.
    startsInVolume = 0x10,
    caustics = 0x20,
    /// Nearest-cell sampling will do, and fire that has lights of its own does not glow.
    reducedShading = 0x40,
    /// The ray sees a volume whether or not it generates GI, and at any depth.
    ignoresGiLimits = 0x80,
    /// The ray is one of many that are averaged, so coarse sampling will do.
    coarse = 0x100,
    shadow = 0x200,
};

/// The extra outputs that can be filled for each shaded sample. "Raw" is before the diffuse colour.
enum class OutputChannel : int32_t {
    lighting = 0,
    totalLighting = 1,
    rawLighting = 2,
    rawTotalLighting = 3,
    shadow = 4,
    rawShadow = 5,
    globalIllumination = 6,
    rawGlobalIllumination = 7,
    diffuse = 8,
    emission = 9,
    /// Motion over the shutter in pixels, in red and green.
    velocity = 10,
    objectColor = 11,
    normal = 12,
    /// Distance weighted by opacity, in red.
    depth = 13,
    particleScalar = 14,
    count = 15,
};
using OutputChannelValues = RuxUtils::EnumArray<OutputChannel, Color>;

constexpr uint32_t bitOf(OutputChannel channel) {
    return 1u << static_cast<int>(channel);
}

/// One light's contribution to a point, for highlights.
struct LightSample {
    Color color;
    /// Towards the light, times the sum of the colour's channels.
    Vector direction;
};
using LightSampleList = RuxUtils::GrowTable<LightSample>;

/// How wide a pixel is in the world: `constantWidth` plus `widthPerDepth` for each unit from the camera.
struct PixelCone {
    /// The camera's right, up and viewing directions.
    Vector axis[3]{};
    Vector position{};
    float constantWidth = 0.0f;
    float widthPerDepth = 0.0f;
    bool valid = false;
};

/// A renderer's side of shading one ray: its lights, its random numbers and its extra outputs. An
/// illuminator serves one thread.
class Illuminator {
public:
    Illuminator() = default;
    Illuminator(const Illuminator&) = default;
    Illuminator& operator=(const Illuminator&) = default;
    virtual ~Illuminator() = default;

    /// The light that arrives at a grid point of `shader`, times `filter`. It may also fill the shadow and
    /// GI channels, and fills `lightSamples` and `lightSelects` when they are given.
    virtual Color illuminate(const Vector& gridPoint, const Color& filter, LightSampleList* lightSamples,
                             RuxUtils::LightingResult* lightSelects) = 0;
    /// The number of diffuse bounces that led to this ray.
    virtual int getLightCount() { return 0; }
    /// In [0, 1).
    virtual float getRandom();
    /// Called before a sample of `volume` is lit.
    virtual void setVolumeShader(VolumeShader* volume) { shader = volume; }
    /// Starts a march: settles which channels are requested.
    virtual void begin() {}
    /// Hands the gathered channels and per-light values to the renderer.
    virtual void flushLightSelects() {}
    /// Corrects a step's light for the absorbing material that the ray runs through.
    virtual void scaleTransmittance(Color& /*light*/, const RaySegment& /*segment*/) {}
    /// Describes what encloses a particle hit. False when it has shaded the segment itself.
    virtual bool getEnclosingInfo(const EnclosureQuery& /*query*/, RaySegment& /*segment*/,
                                  EnclosureInfo& /*info*/) {
        return true;
    }
    /// Traces the reflection and refraction of a particle hit. False when this ray may trace none.
    virtual bool traceSecondary(const SecondaryRays& /*rays*/, RaySegment& /*segment*/,
                                SecondaryLight& /*light*/) {
        return false;
    }
    /// Whether the ray serves caustics, and whether it is a reflection or a refraction.
    virtual void getContextFlags(bool& /*caustics*/, bool& /*specular*/) {}
    /// A pixel's edges at distance t along the ray are dOdx + t * dDdx and dOdy + t * dDdy. An illuminator
    /// that requests the velocity channel must fill them.
    virtual void getCameraFrames(Vector& /*dOdx*/, Vector& /*dOdy*/, Vector& /*dDdx*/, Vector& /*dDdy*/) {}
    /// Fills `pixelCone`.
    virtual void initPixelCone() {}
    /// Whether nothing along this ray can reach the image.
    virtual bool isBlack() { return false; }
    /// Scales the per-light totals.
    virtual void scaleResults(float /*factor*/) {}
    /// Adds the per-light values of the last sample to the totals.
    virtual void addLightingResult(const Color& /*weight*/) {}

    bool wants(OutputChannel channel) const { return (channelRequests & bitOf(channel)) != 0; }
    void request(OutputChannel channel) { channelRequests |= bitOf(channel); }
    /// Wraps around, since the index may hold a hash.
    void advanceSampleIndex() { sampleIndex = static_cast<int32_t>(static_cast<uint32_t>(sampleIndex) + 1); }
    /// Stores `value` if the channel is requested.
    void offer(OutputChannel channel, const Color& value) {
        if (wants(channel)) channelValue[channel] = value;
    }

    /// The `bitOf` each requested channel.
    uint32_t channelRequests = 0;
    Flags<RayState> rayState;
    /// The node flags that hide a volume from this ray.
    Flags<NodeFlag> rayState2;
    /// The ray's place in the image.
    float pixelX = -1.0f;
    float pixelY = -1.0f;
    /// The place in the renderer's sample sequence.
    int32_t sampleIndex = 0;
    /// Takes a grid velocity to the motion shown in the velocity channel.
    float velocityScale = 1.0f;
    int32_t threadIndex = 0;
    /// One number in [0, 1) for the whole ray: the march's jitter, and where `integrateSegment` stops.
    float rayRandom = 0.0f;
    uint32_t seed = 7;
    VolumeShader* shader = nullptr;
    /// The transparency of everything in front of the current sample.
    Color throughput{1.0f};
    /// The diffuse colour of the sample that the light cache is lighting.
    Color albedo{};
    OutputChannelValues channelValue{};
    PixelCone pixelCone;
};

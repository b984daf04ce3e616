#pragma once

#include "volume/shader_flags.h"
#include "volume/shader_params.h"

class Illuminator;
class INode;
class IZorGridLightCache;
class VolumeShader;
struct RaySegment;

namespace RuxUtils {
class ProgressCallback;
}

/// In place of a sampler kind: the one that the shader's parameters name.
inline constexpr auto ownSampler = static_cast<SamplerKind>(-1);

/// The operations of a volume that bindings call and override.
///
/// A time is a fraction of the shutter interval, 0 at open and 1 at close. Render threads call the const
/// operations and the three integrators at the same time.
class IZorvaneVolRendSampler {
public:
    /// Reads the channels that `mask` asks for, after displacement and motion blur. `dispOut` may be null;
    /// it is written only when the sample is displaced.
    virtual void sampleChannels(const Vector& gridPoint, VolumeSample& out, SampleMask mask,
                                PointDisplacement* dispOut, float time, SamplerKind samplerKind) const = 0;
    /// The fire's light at a point; black outside the self-illumination map.
    virtual Color sampleSelfIllumination(const Vector& gridPoint) const = 0;
    /// Never negative. `step` is the length of the march step in cells.
    virtual Color getEmissionColor(const VolumeSample& sample, float step) const = 0;
    virtual Color getDiffuseColor(const VolumeSample& sample) const = 0;
    /// The smoke's opacity over the step.
    virtual Color getOpacity(const VolumeSample& sample, float step) const = 0;
    /// Whether the fire has an opacity of its own at the sample; `out` is that opacity if so.
    virtual bool getFireOpacity(const VolumeSample& sample, float step, Color& out) const = 0;
    virtual void getGridSize(Vec3i& out) const = 0;
    /// The grid-to-world transforms.
    virtual void getMotionTransforms(Transform& open, Transform& close) const = 0;

    virtual ~IZorvaneVolRendSampler() = default;

    /// A new, empty cache that the caller owns; null when memory runs out.
    virtual IZorGridLightCache* createGridLightCache() = 0;

    /// The progress object for the jobs of a preparation pass, or null. See `ProgressScope`.
    virtual RuxUtils::ProgressCallback* getProgressCallback() = 0;
    virtual void progressSetText(const char* text) = 0;
    /// True asks the running pass to stop.
    virtual bool progressUpdate(int64_t done, int64_t total) = 0;
    virtual void progressEnd() = 0;

    /// Called only for maps that are set. The shading ignores the alpha.
    virtual AColor SampleTexture(TextureMap map, const Vector& uvw, const Vector& gridPoint) const = 0;
    virtual bool hasTexture(TextureMap map) const = 0;
    /// Whether the shadows that `other` casts are ignored here.
    virtual bool isShadowExcluded(const VolumeShader* other) const = 0;
    /// In cells per second.
    virtual Vector getVelocity(const Vector& gridPoint) const = 0;

    /// Advances to the next step that shows and leaves it in the segment as one partly transparent layer.
    /// False at the end of the segment. `first` starts the ray. A ray that is not a shading ray reports
    /// the step's diffuse colour in `outDiffuse`, which may be null.
    virtual bool marchRay(RaySegment& segment, Illuminator& illuminator, float time, bool first,
                          Color* outDiffuse) = 0;
    /// Gives its colour to the step that a `SegmentFlag::marchOnly` march has found.
    virtual void shadeSegment(RaySegment& segment, Illuminator& illuminator, float time, bool stochastic) = 0;
    /// Marches until the transparency has fallen to the illuminator's `rayRandom`, which the caller sets,
    /// and shades that point as opaque. False at the end of the segment.
    virtual bool integrateSegment(RaySegment& segment, Illuminator& illuminator, float time, bool first) = 0;

    /// The values of `getNode`'s argument.
    static constexpr int simulatorNode = 0, secondNode = 1;
    /// The host's node: the simulator's, or a second one. It may be null.
    virtual INode* getNode(int which) const = 0;
    /// Frees the frame's data and restores the defaults. The shader can be prepared again.
    virtual void release() = 0;
};

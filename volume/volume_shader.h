#pragma once

#include "grid/channel_proxy.h"
#include "volume/fast_math.h"
#include "volume/lighting/fire_light_props.h"
#include "volume/lighting/grid_light_cache.h"
#include "volume/lighting/illuminator.h"
#include "volume/transparency_map.h"
#include "volume/volume_sampler.h"

#include <memory>

/// A displacement of the image in pixels; y grows downwards.
struct PixelOffset {
    float x, y;
};

/// Everything needed to shade one frame of one simulation grid, whatever the renderer.
///
/// One thread prepares it: transforms, grid size, parameters and channels, then the passes. While render
/// threads shade with it, nothing changes but the light cache. It is prepared anew for every frame.
class VolumeShader : public IZorvaneVolRendSampler {
public:
    using Illuminator = ::Illuminator;
    using IZorGridLightCache = ::IZorGridLightCache;
    using VectorField = LargeArray<Vector>;

    VolumeShader();
    VolumeShader(const VolumeShader&) = delete;
    VolumeShader& operator=(const VolumeShader&) = delete;
    ~VolumeShader() override;

    // A ray calls these at every step. They are final, and inline below, so that the march pays no call
    // for them.
    void sampleChannels(const Vector& gridPoint, VolumeSample& out, SampleMask mask,
                        PointDisplacement* dispOut, float time, SamplerKind samplerKind) const final;
    Color sampleSelfIllumination(const Vector& gridPoint) const override;
    Color getEmissionColor(const VolumeSample& sample, float step) const final;
    Color getDiffuseColor(const VolumeSample& sample) const override;
    Color getOpacity(const VolumeSample& sample, float step) const final;
    bool getFireOpacity(const VolumeSample& sample, float step, Color& out) const final;
    void getGridSize(Vec3i& out) const override { out = resolution; }
    void getMotionTransforms(Transform& open, Transform& close) const override;
    IZorGridLightCache* createGridLightCache() override;
    RuxUtils::ProgressCallback* getProgressCallback() override { return nullptr; }
    void progressSetText(const char*) override {}
    bool progressUpdate(int64_t, int64_t) override { return false; }
    void progressEnd() override {}
    AColor SampleTexture(TextureMap, const Vector&, const Vector&) const override { return {}; }
    bool hasTexture(TextureMap) const override { return false; }
    bool isShadowExcluded(const VolumeShader*) const override { return false; }
    Vector getVelocity(const Vector&) const override { return {}; }
    bool marchRay(RaySegment& segment, Illuminator& illuminator, float time, bool first,
                  Color* outDiffuse) override;
    void shadeSegment(RaySegment& segment, Illuminator& illuminator, float time, bool stochastic) override;
    bool integrateSegment(RaySegment& segment, Illuminator& illuminator, float time, bool first) override;
    INode* getNode(int) const override { return nullptr; }
    void release() override { releaseVolumeShaderInternal(); }

    // Setting up.

    /// Starts a frame: drops the grids derived from the last one and makes a new light cache, which has no
    /// cells yet. Negative sizes count as 0.
    void setGridSize(const Vec3i& size);
    /// `frameGridTm` is the frame's own transform, from the simulator's object space to the grid.
    void setTransforms(const Transform& worldToGridAtOpen, const Transform& worldToGridAtClose,
                       const Transform& frameGridTm);
    /// Takes the cutter's object-to-world transforms.
    void setGizmoTransform(const Transform& gizmoOpen, const Transform& gizmoClose);
    /// Shares `source`, which must have the shader's resolution, and holds a reference to `frame` unless it
    /// is null. A source that is not present empties the slot.
    void setChannel(ZorvaneFrameData* frame, ChannelSlot slot, const GridChannelProxy<float>& source);
    void releaseChannels();
    void releaseVolumeShaderInternal();

    // The preparation passes. A bool result is true when the user stopped the pass; running out of memory
    // gives false and no result. A thread count of -1 is the default one.

    /// Bakes the coarse and middle displacement maps into the channels and prepares the fine one.
    bool calcDisplacementLevels(bool noProgressObject);
    /// Builds `motionBlurVelocity`.
    bool prepareMotionBlur(int threads);
    /// Builds `selfIllumMap` with `reductionVolume` times fewer cells than the grid. The light decays as
    /// `params.alDecay` says.
    bool calcSelfIllumMap(float reductionVolume, float multiplier, int threads);
    /// Turns the fire into at most `maxLights` point lights, the brightest first; 0 keeps them all.
    bool createAdditionalLights(int maxLights, ZorArray<FireLightProps>& out, int threads);
    TransparencyMapResult buildTransparencyMap(int threads);

    // Placement.

    /// World to grid.
    Transform getTransformAtTime(float time) const;
    /// Grid to world.
    Transform getInverseTransformAtTime(float time) const;
    /// World to the cutter's own space.
    Transform getGizmoInverseAtTime(float time) const;
    /// Cells per world unit.
    float getScaleAtTime(float time) const;
    /// Whether the liquid fills a world point: by the frame's own liquid channel, or without a frame by the
    /// surface slot.
    bool isPointInside(ZorvaneFrameData* frame, const Vector& worldPoint, float time) const;

    // Sampling.

    /// The remapped value of a slot that a `VolumeSample` holds. `options` takes the flags that name no slot.
    float sampleSlot(ChannelSlot slot, const Vector& gridPoint, float time, SampleMask options = {},
                     SamplerKind samplerKind = ownSampler) const;
    /// From the texture channels, or else the point's place in the grid from 0 to 1.
    Vector getUVW(const Vector& gridPoint, SamplerKind samplerKind = ownSampler) const;
    /// A texture map's colour at a grid point.
    Color sampleMapAt(TextureMap map, const Vector& gridPoint) const;
    PointDisplacement getPointDisplacement(const Vector& gridPoint, float time) const;
    /// Per cell, in grid space. `disp` is the point's displacement if the caller has it, else null.
    Vector getChannelGradient(const Vector& gridPoint, const PointDisplacement* disp, ChannelSlot slot,
                              float time) const;
    /// Moves the point to where the fluid that passes it at `time` is in the frame.
    void shiftForMotionBlur(Vector& gridPoint, float time) const;
    /// Whether a map or a ramp says how opaque the fire is.
    bool hasFireOpacitySource() const {
        return emissionExtinctionTable || flags.has(ShaderFlag::fireOpacityFromMap);
    }
    /// Whether the fire shows, and in the given way.
    bool showsFireAs(FireOpacityMode mode) const {
        return flags.has(ShaderFlag::emission) && params.fireOpacityMode == mode;
    }
    /// Whether the smoke shows, by its own colour or by the fire in it.
    bool showsSmoke() const { return flags.has(ShaderFlag::diffuse) || showsFireAs(FireOpacityMode::smoke); }
    /// The logarithm of the transparency of one cell of smoke, by its remapped density and before any map.
    float smokeExtinctionAt(float density) const {
        return opacityExtinctionTable ? opacityExtinctionTable[rampIndex(density)]
                                      : density * params.smokeExtinction;
    }
    /// Whether lighting adds `sampleSelfIllumination`.
    bool usesSelfIllumination() const { return params.gridSelfShadow && selfIllumMap.present; }

    // Marching.

    /// Starts `segment` on `ray`, with no flag set. Without `clearState` it keeps its stochastic state and
    /// its last sample.
    void initRaySegment(RaySegment& segment, const GridRay& ray, bool clearState);
    /// Gives the segment's current step its emission, its lighting and its output channels.
    void integrateSample(RaySegment& segment, Illuminator& illuminator, float time, bool stochastic,
                         float fade, const VolumeSample& sample);
    /// Adds to `inOutColour` the light that a step of colour `diffuse` scatters, and fills the lighting
    /// channels.
    void scatterSample(bool useCache, const Vector& gridPoint, Illuminator& illuminator,
                       const RaySegment& segment, const Color& diffuse, Color& inOutColour);
    /// 1 in the body of the grid, falling to 0 at its faces.
    float getBorderFade(const Vector& gridPoint, float time) const;
    /// Bends a unit direction by the surface channel's gradient. True when it has visibly changed.
    bool perturbNormal(const Vector& gridPoint, Vector& normal, float scale, float time) const;
    /// A world vector as it appears in the image from the segment's current distance.
    static PixelOffset projectToPixels(const RaySegment& segment, Illuminator& illuminator,
                                       const Vector& vector);

    // The isosurface.

    /// Finds the first accepted crossing along `ray`, in steps of `step` along its parameter, and leaves its
    /// distance in `ray.tMax`. The grid's faces close the surface. `cellStepping` also samples at every
    /// cell plane. `normalOut`, in grid space, and `insideOut`, the side that the ray starts on, may be null.
    bool findRayInterval(GridRay& ray, Vector* normalOut, Crossings crossings, float step,
                         SamplerKind samplerKind, bool cellStepping, float time, bool* insideOut) const;
    /// Narrows the ray's interval, at whose ends the surface channel has the given values, to the crossing.
    /// Returns it and leaves it in `ray.tMax`.
    float refineSurfaceCrossing(GridRay& ray, float valueBefore, float valueAfter, Vector* normalOut,
                                SamplerKind samplerKind, float time) const;

    Flags<ShaderFlag> flags;
    Flags<NodeFlag> nodeFlags;

    /// Ramps of `rampSize` entries, or null. They belong to the host binding.
    const Color* emissionColorTable = nullptr;
    const float* emissionExtinctionTable = nullptr;
    const Color* diffuseColorTable = nullptr;
    const float* opacityExtinctionTable = nullptr;

    VolumeShaderParams params;
    /// From the origin to `resolution`.
    Box gridBox{};
    Vec3i resolution{};
    std::unique_ptr<IZorGridLightCache> lightCache;

    TransparencyMap transparencyMap;
    /// For each cell, the shift in cells that one frame of motion gives a sample.
    GridChannelProxy<Color> motionBlurVelocity;
    GridChannelProxy<Color> selfIllumMap;
    Vec3i selfIllumRes{};
    /// Grid cells per cell of the map.
    float selfIllumScale = 1.0f;
    /// For each cell the nearest point of the smoothed surface, and the direction out of it. Either is
    /// empty or has the grid's size.
    VectorField displacementOffsets;
    VectorField displacementDirections;
    /// Where the passes build new grids for the remapped slots.
    std::array<GridChannelProxy<float>, remappedSlotCount> workChannels;

    /// The mesh that cuts the volume, or null. It belongs to the host binding.
    ZORUtils::ZorKDTree* cutterTree = nullptr;
    /// World to cutter, at shutter open and close.
    Transform gizmoInverse[2] = {Transform::identity(), Transform::identity()};
    /// Take the cutter's normals to the world, still pointing outwards. They have no offset.
    Transform gizmoCofactors[2] = {Transform::identity(), Transform::identity()};

    Color idColor{};
    int32_t renderId = -1;
    /// The renderer's medium of the node's material, for the renderer binding; null after a release.
    void* volumeIdentity = nullptr;

    Transform worldToGridOpen, worldToGridClose;
    Transform gridToWorldOpen, gridToWorldClose;
    Transform gridTm;
    /// Over the shutter, grid point p moves through the world by rotationRate * p + translationDelta.
    Vector translationDelta;
    Transform rotationRate;
    /// Cells per world unit.
    float scaleOpen, scaleClose;

    RuxUtils::EnumArray<ChannelSlot, GridChannelProxy<float>> channels;
    /// The frames that the channels came from. Each entry holds a reference of the frame registry.
    RuxUtils::EnumArray<ChannelSlot, ZorvaneFrameData*> channelFrames{};
    RuxUtils::EnumArray<ChannelSlot, ValueRemap, remappedSlotCount> channelRemap{};

    /// Set by the host binding when the light cache finds no room for its cells.
    bool outOfMemory = false;

private:
    void releaseSlot(ChannelSlot slot);
    void dropDerivedGrids();

    // The parts of the sampling and of the appearance that the usual step does without.
    Vector movedPoint(Vector point, SampleMask mask, PointDisplacement* dispOut, float time) const;
    void readSurfaceMap(VolumeSample& out) const;
    Vector sampleUVW(const Vector& gridPoint, SamplerKind samplerKind) const;
    Color fireEmission(const VolumeSample& sample, float step) const;
    Color mappedOpacity(const VolumeSample& sample, float step) const;
    /// One minus the transparency of `step` cells of the sample's smoke, before any map.
    float smokeOpacity(const VolumeSample& sample, float step) const {
        const float extinction = smokeExtinctionAt(sample.values[ChannelSlot::opacity]);
        return extinction == 0.0f ? 0.0f : 1.0f - fastExp(extinction * step);
    }
};

[[gnu::always_inline]] inline void VolumeShader::sampleChannels(const Vector& gridPoint, VolumeSample& out,
                                                                SampleMask mask, PointDisplacement* dispOut,
                                                                float time, SamplerKind samplerKind) const {
    if (!flags.has(ShaderFlag::gridSetUp)) {
        out = {};
        return;
    }
    const SamplerKind kind = samplerKind == ownSampler ? params.sampler : samplerKind;
    const bool moves = mask.any() && (flags.has(ShaderFlag::displacement) || params.motionBlurOn);
    out.gridPoint = moves ? movedPoint(gridPoint, mask, dispOut, time) : gridPoint;
    out.values = {};
    if (mask.has(SampleFlag::anySlot)) {
        constexpr SampleMask remappedSlots = {SampleFlag::emission, SampleFlag::diffuse, SampleFlag::opacity,
                                              SampleFlag::surface};
        const uint32_t plain = (mask & remappedSlots).bits();
        const uint32_t weighted = (mask & SampleFlag::colors).bits();
        const uint32_t wrapMask = mask.bits() / static_cast<uint32_t>(SampleFlag::wrapX) % wrapMaskCount;
        getGridSampler(kind, wrapMask)(channels.data(), moves ? out.gridPoint : gridPoint, out.values.data(),
                                       sampledSlotCount, plain, weighted,
                                       static_cast<int>(ChannelSlot::opacity));
        if (!mask.has(SampleFlag::noRemap)) {
#pragma GCC unroll 4
            for (int slot = 0; slot < remappedSlotCount; ++slot) {
                // Plain smoke has no remap, and the test is cheaper than the wait for its result.
                const ValueRemap& remap = channelRemap[slot];
                if ((plain >> slot & 1) && !remap.isIdentity())
                    out.values[slot] = remap.apply(out.values[slot]);
            }
        }
    }
    out.uvw = getUVW(out.gridPoint, kind);
    if (flags.has(ShaderFlag::surfaceFromMap) && mask.has(SampleFlag::surface)) readSurfaceMap(out);
}

inline Vector VolumeShader::getUVW(const Vector& gridPoint, SamplerKind samplerKind) const {
    if (!channels[ChannelSlot::textureU].present)
        return divEach(gridPoint, maxEach(resolution, Vec3i(1)).toVector());
    return sampleUVW(gridPoint, samplerKind);
}

inline Color VolumeShader::getEmissionColor(const VolumeSample& sample, float step) const {
    return flags.has(ShaderFlag::emission) ? fireEmission(sample, step) : Color{};
}

inline Color VolumeShader::getOpacity(const VolumeSample& sample, float step) const {
    if (flags.hasAny({ShaderFlag::opacityFromMap, ShaderFlag::opacityTimesMap}))
        return mappedOpacity(sample, step);
    return Color(smokeOpacity(sample, step));
}

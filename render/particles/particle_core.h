#pragma once

#include "foundation/ruxutils/progress_callback.h"
#include "render/particles/collection_settings.h"
#include "render/particles/light_point_store.h"
#include "render/particles/ordered_merge.h"
#include "render/particles/particle_trees.h"
#include "render/particles/ray_statistic.h"
#include "volume/volume_shader.h"

/// How particles are rendered. The numbers are those of the "mode" parameter.
enum class ParticleMode : int32_t {
    spheres = 0,
    /// Overlapping spheres fuse, with a wall between them.
    mergedSpheres = 1,
    /// Only the outer wall of overlapping spheres shows, from inside too.
    bubbles = 2,
    points = 3,
    /// The particles are splatted into a grid, which is rendered as smoke.
    fog = 4,
};

enum class ParticleFlag : uint32_t {
    dropInsideLiquid = 0x1,
    dropOutsideLiquid = 0x2,
    /// Keeps the particles that are larger than "szlimit", or those that are not.
    keepLarge = 0x4,
    keepSmall = 0x8,
    /// The renderer gives rays no time, so each ray draws its own.
    ownTime = 0x10,
    reflectionMap = 0x20,
    environmentMap = 0x40,
    colorMap = 0x80,
};

/// The particles of one frame and everything built from them, whatever the renderer.
///
/// One thread builds a frame, in this order: `releaseParticles`; a run of `collectParticles` for each
/// particle system; `multiplyCount` and a run from the raw particles; `setupFogGrid` and `buildFog`;
/// `releaseRawParticles`; `optimizeSizes`; `buildParticleTree`. A pass that runs out of memory says so
/// through `abortRequested`, except for the fog; the particles must then be released. While render threads
/// shade with it, nothing changes but the light caches and the statistics.
class ParticleShaderCommon : public ZORUtils::ZorParallel {
public:
    using PRT = SphereRecord;
    using PointPRT = PointRecord;
    using LCprt = LightPointRef;
    using LCpoint = LightPoint;
    using PointTree = ParticlePointTree;
    using SphereTree = ParticleSphereTree;
    /// Gathers the points in a ray's cone.
    class PointTC;

    /// What `bounds` is without particles.
    static constexpr Box noBounds = {Vector(1e20f), Vector(-1e20f)};
    /// No particle is smaller.
    static constexpr float leastSize = 1e-18f;

    // Building a frame.

    /// Frees the records, the raw particles, the trees and the light caches.
    void releaseParticles();
    void releaseRawParticles();

    /// The work of one job of this object's run, whose argument is a `CollectionPass`. The particles of
    /// the run's range are appended in order, or after an abort none of them. The pass from the raw
    /// particles needs no `reader`.
    ///
    /// The shader's `motionBlurOn` and `velocityChannel` must stay the same from run to run: they decide
    /// whether velocities are kept. A system without velocities stands still, and so does a record whose
    /// velocity is not finite.
    void collectParticles(ZORUtils::Job& job, const VolumeShader& shader, ParticleSystemReader* reader,
                          const CollectionSettings& settings);

    /// Adds `cntmul` - 1 raw particles, on average, among the neighbours of each. Returns the new count: the
    /// old one when `callback`, which may be null, stopped it, and 0 when memory ran out.
    int32_t multiplyCount(float cntmul, RuxUtils::ProgressCallback* callback);

    /// Fits the shader's grid around `bounds`, whose maximum grows by one unit, and sets it up for fog.
    void setupFogGrid(VolumeShader& shader, float voxelSize, float renderStep);
    /// Splats the raw particles into `fogDensity` and makes that the shader's smoke. False when there is no
    /// room for the grid. `callback` may be null; when it stops the splat, the grid is bound as it is.
    [[nodiscard]] bool buildFog(VolumeShader& shader, const char* name, float densityMultiplier,
                                RuxUtils::ProgressCallback* callback, bool withTransparencyMap,
                                int mapThreads = allThreads);

    /// Removes the spheres that lie within others, and shrinks crowded ones towards their shared walls.
    /// `callback` may be null.
    void optimizeSizes(RuxUtils::ProgressCallback* callback);

    /// Builds the mode's tree and gives the shader its box, and in the point mode its steps.
    void buildParticleTree(VolumeShader& shader);

    // Reading a built frame.

    bool isSphereMode() const { return mode != ParticleMode::points && mode != ParticleMode::fog; }

    /// The sphere that holds the point most deeply, by weight and without its motion, or -1.
    int32_t findContainingParticle(const Vector& point) const;
    /// Where a sphere is `frames` after the frame's time.
    Vector positionAtTime(int32_t sphere, float frames) const {
        const Vector& position = spheres[sphere].position;
        return velocities.empty() ? position : position + velocities[sphere] * frames;
    }

    // The operations of `IZorvaneParticleRendData`.
    int32_t getParticleCount() const;
    bool hasChannel(const char* name) const;
    bool getChannel(const char* name, void* destination) const;

    /// Marching calls, points gathered, and processor cycles. Every tree build resets them.
    RayStatistic steps, collectedParticles, cycles;

    GridChannelProxy<float> fogDensity;
    /// One for each point while the light cache is on.
    ZorArray<LCprt> pointLightRefs;
    LightPointStore lightCachePoints;
    PointTree pointTree;
    SphereTree sphereTree;

    ParticleMode mode = ParticleMode::points;
    Flags<ParticleFlag> flags;
    float fogVoxelSize = 0.0f;

    /// Secondary rays of no more than this weight are not traced.
    float minw = 0.01f;
    int32_t bounces = 1;
    /// The spheres' relative index of refraction.
    float ri = 2.0f;
    /// The opacity of a point that fills a ray's cone.
    float ptAlpha = 0.5f;
    /// The width of a camera ray's cone in pixels, and the factor on it for shadow rays.
    float ptSize = 1.0f;
    float ptShadStren = 1.0f;
    /// How far a point reaches in the tree, in world units.
    float ptSizeExtra = 0.0f;
    /// The width and the strength of the spheres' highlights.
    float hlwidth = 0.5f;
    float hlmult = 1.0f;

    ZorArray<PointPRT> points;
    /// One for each record, or none. The build fills none.
    ZorArray<float> scalars;
    ZorArray<PRT> spheres;
    /// One for each record, or none. The shader's velocity multiplier is in them.
    ZorArray<Vector> velocities;
    /// One for each sphere, or none: the way back to where it was before the displacement.
    ZorArray<Vector> displacementOffsets;

    LargeArray<Vector> rawPositions;
    /// One for each position, or none, as the reader gave them.
    LargeArray<Vector> rawVelocities;
    LargeArray<float> rawSizes;
    /// One for each position, or none. The collection fills none.
    LargeArray<float> rawScalars;
    /// Of the collected particles; those that the multiplication adds have none.
    LargeArray<int64_t> rawIDs;

    /// Size multipliers by age. The main plug-in fills it.
    ZorArray<float> sizeByAgeTable;
    /// Around the raw particles as they were collected.
    Box bounds = noBounds;

    /// The linked liquid, or null. The host binding holds a reference of the frame registry for the frame.
    VolumeShader* liquidShader = nullptr;
    ZorvaneFrameData* liquidFrame = nullptr;
    /// The glass around the liquid, or null. It belongs to the host binding.
    ZORUtils::ZorKDTree* glassMesh = nullptr;
    /// World to glass, at shutter open and close.
    Transform glassTransforms[2] = {Transform::identity(), Transform::identity()};

    /// A pixel's width grows with the depth along the camera's axis, not with the distance from the camera.
    bool depthMode = true;
    /// New particles fill the ball that the neighbours span; otherwise their convex hull.
    bool cntmulIncMeth = true;
    /// How many neighbours a particle's new ones are placed among, itself included.
    int32_t cntmulIncNbrs = 6;

private:
    void buildPointTree(VolumeShader& shader);
    void buildSphereTree(VolumeShader& shader);

    OrderedMerge merge;
    /// The cells that the fog needs, which may be more than a grid can have.
    double fogCellCount = 0.0;
};

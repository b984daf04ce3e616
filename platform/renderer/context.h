#pragma once

#include "platform/renderer/lighting_result.h"
#include "platform/renderer/object_list.h"
#include "platform/renderer/ray.h"
#include "platform/renderer/render_channels.h"

#include <memory>

class ObjLightDesc;
class VolumeShader;

namespace RuxUtils {

class BRDFSampler;
class RuxoRenderer;
class RuxRenderInstance;
struct SequenceData;

/// A medium that rays can be inside of, such as the tint of a glass. Its address is its identity.
class Volumetric : public RuxoObject {
public:
    /// Multiplies the context's `volumeTransmittance` by the medium's from `ray.mint` to `hit.distance`.
    virtual void shadeVolume(RuxoContext& context) = 0;
};

/// The media that a ray is inside of, the one entered last coming first.
struct VolumeList {
    struct Entry {
        Volumetric* volume;
        /// Shadow rays pass the medium freely while this is 0.
        int32_t shadowCount;
    };

    std::array<Entry, 8> entries{};
    int32_t count = 0;
};

/// What shading a hit, or tracing a whole ray, has given. Colours are premultiplied.
struct ShadeResult {
    Color color{0.0f};
    Color transparency{1.0f};
    Color alpha{0.0f};
    Color alphaTransparency{1.0f};
};

/// Where a context stands in the renderer's random sequence. Equal states give equal numbers.
struct SampleState {
    uint32_t index = 0;
    uint32_t draws = 0;
};

/// What a render thread keeps for all its contexts.
struct RenderThreadData {
    /// Below the render's thread count.
    int32_t threadIndex = 0;
    LightingResultsAllocator* lightingAllocator = nullptr;
};

/// Receives light by light select, along the whole path.
class LightSelectTree {
public:
    virtual void addLight(int32_t select, const Color& light) = 0;

protected:
    ~LightSelectTree() = default;
};

enum class RenderPass : int32_t { photons = 0, prepass = 1, image = 2, lightCache = 3 };

/// How the ray of `spawnChild` relates to its parent's.
enum class SpawnKind : int32_t {
    /// The same ray goes on, and keeps its flags.
    continuation = 0,
    specular = 1,
    diffuse = 2,
};

/// One ray and the hit on it that is being shaded.
struct ShadingState {
    static constexpr int32_t slotCount = 64;

    RuxoRenderer* renderer = nullptr;
    const SequenceData* sequence = nullptr;
    const RenderThreadData* thread = nullptr;
    RuxoContext* parent = nullptr;

    int32_t slot = 0;
    /// 0 for a ray from the camera.
    int32_t depth = 0;
    int32_t diffuseDepth = 0;
    RenderPass pass = RenderPass::image;
    /// Stays the same from one hit of a ray to the next, and differs from that of the thread's other rays.
    uint32_t serial = 0;
    /// The moment within the shutter interval, 0 to 1.
    float time = 0.0f;
    RayFlags flags;
    /// Free for plug-ins to tag a ray with; children do not inherit it.
    Vector marker{};
    SampleState sample;
    /// The position on the image, in pixels.
    float pixelX = 0.0f, pixelY = 0.0f;

    RSRay ray;
    HitRecord hit;
    /// `hit.normal` turned towards the ray's origin.
    Vector facingNormal{};
    /// Whether the ray met the back of the surface, and whether that is the side on which its medium lies.
    bool backSide = false, mediumAtBack = true;
    /// Light arrives from all sides, as it does in a volume.
    bool twoSided = false;
    /// The light being evaluated only takes light away, by its shadows. Passed to `lightFinished`.
    bool shadowsOnly = false;
    /// The volume that is being lit, or that the ray set out from. Null at surfaces.
    VolumeShader* volume = nullptr;
    /// The host's instance that the hit belongs to, for materials and light exclusion.
    RuxRenderInstance* renderInstance = nullptr;

    /// How much of this ray's result reaches the picture, and the same for the light gathered at its hit.
    /// They guide the effort spent and never scale a result.
    Color currentTransparency{1.0f}, lightImportance{1.0f};
    /// The weight of the direction that a BRDF drew for this ray.
    float samplingWeight = 1.0f;
    /// The colour and the weight of a scattering event that a light path meets in a volume.
    Color scatterColor{1.0f};
    float scatterWeight = 0.0f;

    VolumeList volumes;
    /// The transmittance of `volumes` over the stretch that is being shaded.
    Color volumeTransmittance{1.0f};

    ShadeResult result;
    /// The channels of the layer being shaded, and those that tell objects apart. Often null.
    RenderChannelValues* channels = nullptr;
    RenderChannelValues* objectChannels = nullptr;
    /// Multiplies what is added to the context's light selects.
    Color lightSelectWeight{1.0f};
    LightSelectTree* lightSelectTree = nullptr;

    /// Of a shadow ray or a photon: the light that it belongs to, and that light's colour.
    ObjLightDesc* hostLight = nullptr;
    Color lightColor{0.0f};
    /// After a shadow ray has been traced: how much of the light is blocked.
    Color occlusion{0.0f};
    Color photonPower{0.0f};
    /// A photon's beam, kept while the flags have `noFootprint`.
    float photonRadius = 0.0f, photonSpread = 0.0f;
    Vector photonOffset{};
};

/// A ray's state, and the ways to send further rays from it. The renderer pools contexts per thread, at
/// stable addresses. No two contexts that are tracing at once on a thread share both `slot` and `depth`.
class RuxoContext : public ShadingState {
public:
    LightingResult lightSelects;

    /// Aims the context along a new ray, with a new serial. The direction is normalised.
    virtual void startRay(const Ray& line, float mint, float maxt) = 0;
    /// Makes `record` the hit to be shaded, and derives the facing normal and the sides from it.
    virtual void setHit(const HitRecord& record, HitKind kind) = 0;
    /// Hands the context back to the thread's pool.
    virtual void release() = 0;
    /// A context one level deeper and one slot higher that stands at the same hit of the same ray, with
    /// empty results and no channels. Null when the slots are used up.
    virtual RuxoContext* newChild() = 0;
    /// A context one level deeper whose ray leaves the hit point along `direction`, skipping the hit
    /// primitive. It inherits time, volume, media and sample index. Null at the depth limit.
    virtual RuxoContext* spawnChild(SpawnKind kind, const Color& weight, RayFlags rayFlags,
                                    const Vector& direction) = 0;
    /// Puts a medium at the front of `volumes`.
    virtual void enterVolume(Volumetric& medium, int32_t shadowCount) = 0;
    /// Lets every medium of `volumes` shade the stretch up to `hit.distance`.
    virtual void shadeVolumes() = 0;
    /// The light loop: adds the direct light at the hit to `result.color` and `lightSelects`.
    virtual void evalLights(BRDFSampler& brdf) = 0;

protected:
    ~RuxoContext() = default;
};

struct ContextReleaser {
    void operator()(RuxoContext* context) const { context->release(); }
};
/// A child context that is released at the end of its scope.
using ChildContext = std::unique_ptr<RuxoContext, ContextReleaser>;

// Imported from the renderer's core library.

const RenderThreadData* getThreadData(const RuxoContext& context);

/// How a ray that leaves `context` along `direction` spreads, for a target at `distance`.
void setReflectDerivs(const RuxoContext& context, RuxoContext& child, const Vector& direction, int32_t mode,
                      float distance);

} // namespace RuxUtils

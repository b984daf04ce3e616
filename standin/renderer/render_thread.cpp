/*
 * Hands out shading contexts and channel sets from per-thread pools and derives child contexts
 * from their parents. `takeContext` reuses a returned context or makes a new one and copies a
 * state into it; `borrowContext` prepares one without a parent, while `newChild` and `spawnChild`
 * go through `descendant`. `release` puts a context back in its owner's pool. The pools have no
 * locks, so a context must be used and returned on the thread it belongs to.
 */
#include "standin/renderer/render_thread.h"

#include "foundation/ruxutils/memory_api.h"
#include "standin/renderer/hash_sampler.h"
#include "standin/renderer/light_loop.h"
#include "standin/renderer/renderer.h"

using namespace RuxUtils;

namespace standin {

namespace {

/// Heat haze goes one level deeper with every step.
constexpr int32_t deepestRay = 1000;

/// The flags that stay with a path once it has them.
constexpr RayFlags pathFlags{RayFlag::camera, RayFlag::gi, RayFlag::caustics, RayFlag::glossy};

/// Has no state, so that results may outlive the renderer that they were made in.
class HeapLightingAllocator final : public LightingResultsAllocator {
public:
    Color* newLightingResults() override {
        return static_cast<Color*>(ruxmalloc(resultCount * sizeof(Color)));
    }
    void deleteLightingResult(Color* results) override { ruxfree(results); }
};

HeapLightingAllocator lightingAllocator;

// For a parent with camera and environment flags, a glossy ray that is not a continuation keeps
// camera, drops environment and gains glossy; a shadow ray starts from the added flags alone.
RayFlags inheritedFlags(RayFlags parent, SpawnKind kind, RayFlags added) {
    if (added.has(RayFlag::shadow)) return {};
    return kind == SpawnKind::continuation ? parent : parent & pathFlags;
}

} // namespace

// Replaces the whole ray, so anything set on it before, such as `skipPrimitive`, is lost. The
// direction is normalized because the shapes take distances along it as lengths.
void TraceContext::startRay(const Ray& line, float mint, float maxt) {
    ray = {.origin = line.origin,
           .direction = normalize(line.direction),
           .mint = mint,
           .maxt = maxt,
           .context = this};
    serial = owner.newSerial();
}

void TraceContext::setHit(const HitRecord& record, HitKind kind) {
    hit = record;
    twoSided = kind == HitKind::volume;
    backSide = dot(hit.geometricNormal, ray.direction) > 0.0f;
    facingNormal = backSide ? -hit.normal : hit.normal;
}

void TraceContext::release() {
    owner.returnContext(this);
}

TraceContext& TraceContext::descendant() {
    TraceContext& child = owner.takeContext(*this);
    child.parent = this;
    ++child.depth;
    child.serial = owner.newSerial();
    child.marker = {};
    child.result = {};
    child.channels = child.objectChannels = nullptr;
    child.lightSelectWeight = Color(1.0f);
    return child;
}

RuxoContext* TraceContext::newChild() {
    // With 3 slots, contexts in slots 0 and 1 can have a child and one in slot 2 cannot; the
    // caller must expect null.
    if (slot + 1 >= slotCount) return nullptr;
    TraceContext& child = descendant();
    ++child.slot;
    // The parent's numbers must not depend on whether it, or some other ray, had to fill a cache.
    SampleState unchanged = sample;
    child.sample = HashSampler::branch(unchanged);
    return &child;
}

RuxoContext* TraceContext::spawnChild(SpawnKind kind, const Color& weight, RayFlags rayFlags,
                                      const Vector& direction) {
    if (depth >= deepestRay) return nullptr;
    TraceContext& child = descendant();
    child.flags = inheritedFlags(flags, kind, rayFlags) | rayFlags;
    child.diffuseDepth += rayFlags.has(RayFlag::diffuse);
    child.sample = HashSampler::branch(sample);
    child.currentTransparency *= weight;
    child.hostLight = nullptr;
    child.startRay({hit.point, direction}, 0.0f, largeFloat);
    // Set after `startRay`, which resets the ray. The child starts at distance 0 on the surface it
    // leaves, and this keeps it from meeting that surface at once.
    child.ray.skipPrimitive = hit.primitive;
    return &child;
}

// The newest medium comes first: entering C with A and B present gives C, A, B. When the list is
// full, the last entry drops out.
void TraceContext::enterVolume(Volumetric& medium, int32_t shadowCount) {
    std::shift_right(volumes.entries.begin(), volumes.entries.end(), 1);
    volumes.entries[0] = {&medium, shadowCount};
    volumes.count = std::min(volumes.count + 1, static_cast<int32_t>(volumes.entries.size()));
}

void TraceContext::shadeVolumes() {
    for (const VolumeList::Entry& entry :
         std::span(volumes.entries).first(static_cast<size_t>(volumes.count))) {
        if (entry.shadowCount > 0 || !flags.has(RayFlag::shadow)) entry.volume->shadeVolume(*this);
    }
}

void TraceContext::evalLights(BRDFSampler& brdf) {
    addDirectLight(owner.renderer, *this, brdf);
}

RenderThread::RenderThread(Renderer& renderer, int32_t index)
    : renderer(renderer), data{index, &lightingAllocator} {}

TraceContext* RenderThread::borrowContext() {
    TraceContext& context = takeContext({});
    context.renderer = &renderer;
    context.sequence = &renderer.sequence;
    context.thread = &data;
    for (Volumetric* medium : renderer.world.media) context.enterVolume(*medium, 1);
    return &context;
}

void RenderThread::returnContext(RuxoContext* context) {
    spareContexts.push_back(static_cast<TraceContext*>(context));
}

TraceContext& RenderThread::takeContext(const ShadingState& state) {
    if (spareContexts.empty()) spareContexts.push_back(&contexts.emplace_back(*this));
    TraceContext& context = *spareContexts.back();
    spareContexts.pop_back();
    static_cast<ShadingState&>(context) = state;
    // The ray must name the context that holds it, whatever came with `state`;
    // `Shape::fillHitRecord` reads the time and slot through it.
    context.ray.context = &context;
    context.lightSelects.restart(&lightingAllocator);
    return context;
}

RenderChannelValues* RenderThread::takeChannels() {
    const RenderChannelLayout& layout = renderer.channels.getLayout();
    if (spareChannels.empty()) {
        OwnedChannels& made = channelSets.emplace_back();
        made.colors.resize(static_cast<size_t>(layout.count));
        made.values.layout = &layout;
        // The buffer points into `colors`, so that vector must not be resized after this; the
        // deque keeps both in place as more sets are added.
        made.values.buffer = reinterpret_cast<std::byte*>(made.colors.data());
        spareChannels.push_back(&made.values);
    }
    RenderChannelValues* values = spareChannels.back();
    spareChannels.pop_back();
    std::ranges::fill(colorsOf(*values), Color{});
    values->flags = 0;
    return values;
}

} // namespace standin

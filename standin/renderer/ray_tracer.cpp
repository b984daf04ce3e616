/*
 * Answers a ray by walking it from hit to hit and blending what it meets, front to back, into one
 * result. `trace` drives the walk: `nextHit` looks for the nearest surface or volume beyond
 * `ray.mint`, `RayWalk` shades the air up to it and then the hit itself, and moves `mint` on so
 * that the next search starts from there. The running sum lives in `RayWalk`, while
 * `context.result` holds just the layer being shaded until `finish` stores the total there.
 * Plug-in primitives reach the searched list through `Collector`.
 */
#include "standin/renderer/ray_tracer.h"

#include "foundation/ruxutils/value_restore_guard.h"
#include "standin/renderer/box_crossing.h"
#include "standin/renderer/channels.h"
#include "standin/renderer/render_thread.h"

using namespace RuxUtils;

namespace standin {

namespace {

// A surface already found shortens the search, so with a hit at 5 a box that starts at 8 is passed
// over without asking its primitive.
bool crosses(const RSRay& ray, const Box& box) {
    return crossesBox({ray.origin, ray.direction}, ray.mint, std::min(ray.maxt, ray.hitDistance), box);
}

/// Composites the layers along one ray, front to back.
class RayWalk {
public:
    RayWalk(const World& world, TraceContext& context)
        : world(world), context(context), importance(context.currentTransparency) {}

    bool isBlocked() const { return sum.transparency.maxComponent() < 1e-6f; }

    /// Shades the air from where the walk stands up to `distance`.
    void crossAir(float distance) {
        if (!world.atmosphere && context.volumes.count == 0) return;
        context.hit.distance = distance;
        context.volumeTransmittance = Color(1.0f);
        context.shadeVolumes();

        Color color{}, opacity{};
        if (world.atmosphere) {
            beginLayer(context.volumeTransmittance);
            world.atmosphere->shade(context, context.ray.pointAt(context.ray.mint),
                                    context.ray.pointAt(distance), color, opacity);
        }
        // The media's loss goes into `transparency` alone; `alphaTransparency` is left as it was,
        // so media dim what lies behind them without raising alpha.
        sum.transparency *= context.volumeTransmittance;
        addLayer({color, transparencyOf(opacity), opacity, transparencyOf(opacity)});
    }

    void crossHit(const HitRecord& hit, HitKind kind) {
        const bool isSurface = kind == HitKind::surface;
        // A surface is shaded with no current volume; the guard puts the old one back when the hit
        // is done.
        const ValueRestoreGuard restoreVolume(context.volume, isSurface ? nullptr : context.volume);
        context.setHit(hit, kind);
        beginLayer(Color(1.0f));
        hit.shadeable->shade(context, hit.shadeData, hit.shadeInstance);
        addLayer(context.result);

        // A volume goes on from its exact distance; a surface must not be met twice.
        context.ray.mint = isSurface ? hit.distance * 1.00001f + 1e-4f : hit.distance;
        if (isSurface && !isBlocked()) crossSurface(context, context);
    }

    void leaveScene() {
        if (world.background && !context.flags.has(RayFlag::shadow))
            sum.color += sum.transparency * world.background(context.ray.direction);
    }

    void finish() {
        sum.alpha = sum.alphaTransparency.complement();
        context.result = sum;
        context.occlusion = sum.transparency.complement();
        context.currentTransparency = importance;
    }

private:
    void beginLayer(const Color& dimming) {
        context.result = {};
        context.lightSelectWeight = sum.transparency * dimming;
    }

    // Each layer counts by what the layers before it let through, so its color must be added
    // before the transparency is updated: behind a layer of transparency 0.5, a color of 0.8 adds
    // 0.4, and a further layer is weighted with 0.5 times this one's transparency.
    void addLayer(const ShadeResult& layer) {
        if (context.channels) addChannels(*context.channels);
        sum.color += sum.transparency * layer.color;
        sum.transparency *= layer.transparency;
        sum.alphaTransparency *= layer.alphaTransparency;
        context.currentTransparency = importance * sum.transparency;
    }

    /// The set is cleared afterwards rather than before, since a layer may be lit while it is searched for.
    void addChannels(RenderChannelValues& values) {
        const std::span<Color> colors = colorsOf(values);
        context.channelSums.resize(colors.size());
        for (size_t i = 0; i < colors.size(); ++i)
            context.channelSums[i] += sum.transparency * std::exchange(colors[i], Color{});
    }

    const World& world;
    TraceContext& context;
    const Color importance;
    ShadeResult sum;
};

} // namespace

class RayTracer::Collector final : public PrimitiveCollector {
public:
    Collector(std::vector<Bounded>& primitives, const Box& bounds) : primitives(primitives), bounds(bounds) {}

    void beginCollapse(int32_t, GenericPrimitive& owner) override { removePrimitive(0, owner); }
    void addPrimitive(int32_t, GenericPrimitive& primitive, GeometryGenerator&, int32_t) override {
        // Dropping an earlier entry first keeps a primitive listed once, with its latest bounds,
        // however often it is added.
        removePrimitive(0, primitive);
        primitives.push_back({&primitive, bounds});
    }
    void removePrimitive(int32_t, GenericPrimitive& primitive) override {
        std::erase_if(primitives, [&](const Bounded& listed) { return listed.primitive == &primitive; });
    }

private:
    std::vector<Bounded>& primitives;
    const Box bounds;
};

void RayTracer::addPrimitive(DynamicPrimitive& primitive, GeometryGenerator& owner, int32_t id) {
    Box bounds;
    primitive.getBBox(bounds);
    // The margin is a thousandth of the longest side, 0.004 for a box of 2 by 1 by 4, so a flat
    // box gets some depth too. An empty box has no size to take it from.
    if (!bounds.isEmpty()) bounds = bounds.widened(1e-3f * maxComponent(bounds.size()));
    Collector collector(primitives, bounds);
    if (primitive.isLoadable())
        primitive.load(SIZE_MAX, 0, collector);
    else
        collector.addPrimitive(0, primitive, owner, id);
}

void RayTracer::removePrimitive(DynamicPrimitive& primitive) {
    Collector collector(primitives, Box::empty());
    primitive.unload(SIZE_MAX, 0, collector);
}

HitKind RayTracer::nextHit(RuxoContext& context, HitRecord& record) {
    RSRay nearest = context.ray;
    nearest.hitDistance = largeFloat;
    HitKind nearestKind = HitKind::none;
    for (const auto& shape : world.shapes) {
        if (shape->intersect(nearest) != HitKind::none) nearestKind = HitKind::surface;
    }

    // Only surfaces limit a search: a volume that was stopped at another's layers would never reach its own.
    float surfaceDistance = nearest.hitDistance;
    for (const Bounded& listed : primitives) {
        RSRay ray = context.ray;
        ray.hitDistance = surfaceDistance;
        const HitKind kind = crosses(ray, listed.bounds) ? listed.primitive->intersect(ray) : HitKind::none;
        if (kind == HitKind::none) continue;
        if (kind == HitKind::surface) surfaceDistance = ray.hitDistance;
        // A volume does not shorten the search, so a farther hit can still come in: after a volume
        // at 2, a surface at 5 lowers `surfaceDistance` to 5 but leaves the volume as the nearest.
        if (ray.hitDistance > nearest.hitDistance) continue;
        nearest = ray;
        nearestKind = kind;
    }
    if (nearestKind != HitKind::none) nearest.hitGenerator->fillHitRecord(nearest, record);
    return nearestKind;
}

void RayTracer::trace(RuxoContext& rayContext) {
    auto& context = static_cast<TraceContext&>(rayContext);
    const ValueRestoreGuard restoreStart(context.ray.mint);
    const ValueRestoreGuard restoreMedia(context.volumes);
    context.serial = context.owner.newSerial();
    context.ray.context = &context;

    RayWalk walk(world, context);
    HitRecord hit;
    for (int32_t level = 0; level < context.sequence->settings.maxTransparencyLevels && !walk.isBlocked();
         ++level) {
        const HitKind kind = nextHit(context, hit);
        if (kind == HitKind::none) {
            // With nothing left to hit, the air ends at the horizon or at `maxt`, whichever comes
            // first. A ray that runs out of levels never gets here and so takes no background.
            walk.crossAir(std::min(context.ray.maxt, context.ray.mint + world.horizon));
            walk.leaveScene();
            break;
        }
        walk.crossAir(hit.distance);
        if (!walk.isBlocked()) walk.crossHit(hit, kind);
    }
    walk.finish();
}

} // namespace standin

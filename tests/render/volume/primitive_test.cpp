/*
 * Checks the smoke cube as something that rays hit: how it is split into layers, how the layers
 * are composited with walls, panes and other volumes, and what its bounds, shade instances and
 * BSDF pool return. A ray enters the cube 4 units from its origin and meets one hit per march
 * step, and the renderer multiplies the layers' transparencies. Most tests therefore need only the
 * final transparency, from which the depth of smoke crossed can be worked out as a power of 0.9.
 */
#include "tests/support/heap_faults.h"
#include "tests/support/near.h"
#include "tests/support/rendered_volume.h"

using namespace RuxUtils;
using test::isNear;
using test::throughSmoke;

namespace {

// About 0.185, the light left after 16 units that each pass 0.9.
const float wholeCube = std::pow(0.9f, 16.0f);
/// What the fast exponential costs over 32 steps.
constexpr float tolerance = 1e-3f;

struct VolumePrimitive : testing::Test {
    float transparency(const standin::RayOptions& options = {}) {
        return renderer.trace(throughSmoke, options).transparency.g;
    }

    standin::Renderer renderer;
    test::RenderedVolume smoke{renderer};
};

// Only whole steps become layers. A step of 0.75 fits 21 times into 16 units, so the last hit is
// at 4 + 15.75 = 19.75 and the remaining 0.25 is not counted. A step of 3 fits 5 times.
TEST_F(VolumePrimitive, EachStepIsOneLayer) {
    const struct {
        float step;
        standin::RayOptions ray;
        size_t layers;
    } cases[] = {{0.5f, {}, 32}, {0.75f, {}, 21}, {3.0f, test::asShadow, 5}};
    for (const auto& [step, ray, layers] : cases) {
        SCOPED_TRACE(step);
        (ray.flags.has(RayFlag::shadow) ? smoke.params.rendShadStep : smoke.params.rendStep) = step;
        // Shadow rays read their own step parameter, so the loop sets the one that belongs to the
        // kind of ray being traced.
        const std::vector<HitRecord> hits = test::hitsAlong(*renderer.newContext(throughSmoke, ray));
        ASSERT_EQ(hits.size(), layers);
        EXPECT_EQ(hits.back().distance, 4.0f + step * static_cast<float>(layers));
        EXPECT_EQ(hits.back().normal, Vector(-1.0f, 0.0f, 0.0f));
        EXPECT_NEAR(transparency(ray), std::pow(0.9f, step * static_cast<float>(layers)), tolerance);
    }
}

// Without jitter a step of 0.75 would cover just 15.75 units. Averaged over many sample indices,
// jitter has to recover the full 16. Depths are averaged, not transparencies, since the mean of
// the powers would not give the mean depth.
TEST_F(VolumePrimitive, JitterKeepsTheMeanDepth) {
    smoke.flags.set(ShaderFlag::jitter);
    smoke.params.rendStep = 0.75f;
    constexpr uint32_t rays = 600;
    float sum = 0.0f;
    for (uint32_t i = 0; i < rays; ++i) sum += std::log(transparency({.sampleIndex = i})) / std::log(0.9f);
    EXPECT_NEAR(sum / rays, 16.0f, 0.05f);
}

TEST_F(VolumePrimitive, EmptyStretchesAreCrossedWhateverLiesBehind) {
    const test::ScalarField twoSlabs = [](const Vector& p) { return p.x < 3 || (p.x > 7 && p.x < 11); };
    smoke.params.sampler = SamplerKind::nearest;
    smoke.bind(ChannelSlot::opacity, twoSlabs);
    // Four samples fall into the first slab and six into the second.
    EXPECT_NEAR(transparency(), std::pow(0.9f, 5.0f), tolerance);

    // Heat haze hands back its empty steps too.
    smoke.flags.set(ShaderFlag::heatHaze);
    EXPECT_NEAR(transparency(test::asShadow), std::pow(0.9f, 5.0f), tolerance);
}

TEST_F(VolumePrimitive, FireIsCompositedOverTheBackgroundWithItsGamma) {
    const Color fire(0.25f, 0.04f, 0.0f), background(0.2f, 0.4f, 0.8f);
    renderer.world.setBackground(background);
    // The field is 0.5 throughout, so doubling the colour here makes the emitted light equal to
    // fire.
    smoke.setFire(FireOpacityMode::smoke, test::uniform(0.5f), fire * 2.0f);
    const standin::Pixel seen = renderer.trace(throughSmoke);
    EXPECT_TRUE(isNear(seen.color, fire * (1 - wholeCube) + background * wholeCube, tolerance));
    EXPECT_TRUE(isNear(seen.alpha, Color(1 - wholeCube), tolerance));
    EXPECT_EQ(renderer.trace(throughSmoke, test::asShadow).color, Color{});

    smoke.params.inverseGamma = 0.5f;
    // An exponent of 0.5 takes the root of the fire's colour: 0.25 becomes 0.5 and 0.04 becomes
    // 0.2. The background is expected unchanged, so gamma may not be applied to the composited
    // sum.
    EXPECT_TRUE(isNear(renderer.trace(throughSmoke).color,
                       Color(0.5f, 0.2f, 0.0f) * (1 - wholeCube) + background * wholeCube, tolerance));
}

// Full smoke over 16 units and half-dense smoke over 16 units count as 16 + 8 = 24 units. The
// shift of 3.125 and the different steps keep the two sets of layers from ending at the same
// distances.
TEST_F(VolumePrimitive, OverlappingVolumesMultiplyInEitherOrder) {
    test::RenderedVolume coarse(renderer, test::uniform(0.5f));
    coarse.params.rendStep = 2.0f;
    const Transform shifted = Transform::translation({3.125f, 0.0f, 0.0f});
    coarse.place(shifted);
    EXPECT_NEAR(transparency(), std::pow(0.9f, 24.0f), tolerance);
    // The identity leaves the smoke where it was, so placing it again must not change the result.
    smoke.place(Transform::identity());
    EXPECT_NEAR(transparency(), std::pow(0.9f, 24.0f), tolerance);
}

// Three volumes share their bounds and steps, so their hits coincide. Dropping any of them would
// lower the depth of 16 + 16 + 8 = 40. Depths are compared because 0.9^40 is only about 0.015, too
// small for an absolute tolerance to notice a lost layer.
TEST_F(VolumePrimitive, LayersAtTheSameDistanceAllCount) {
    const test::RenderedVolume twin(renderer), triplet(renderer, test::uniform(0.5f));
    for (const standin::RayOptions& options : {standin::RayOptions{}, test::asShadow})
        EXPECT_NEAR(std::log(transparency(options)) / std::log(0.9f), 40.0f, 0.1f);
}

TEST_F(VolumePrimitive, ALayerOnAWallDoesNotLetTheRayThrough) {
    // The first layer ends at x = 0.5 as well, so the smoke and the wall are hit at the same
    // distance. The wall must win completely, hence the exact zero.
    renderer.world.addPlane({0.5f, 0, 0}, {1, 0, 0});
    EXPECT_EQ(transparency(), 0.0f);

    // With jitter, a step that the wall cuts short ends exactly on it.
    smoke.flags.set(ShaderFlag::jitter);
    smoke.params.rendShadStep = 0.75f;
    for (uint32_t sample = 0; sample < 20; ++sample)
        EXPECT_EQ(transparency({.sampleIndex = sample, .flags = RayFlag::shadow}), 0.0f);
}

TEST_F(VolumePrimitive, HitsThatAreNotAcceptedAreClear) {
    struct Refusing : test::RenderedVolume {
        using RenderedVolume::RenderedVolume;
        // Layers end at multiples of 0.5, and the one at x = 4 is still accepted. That makes 8
        // layers or 4 units; the refused ones behind must not dim the ray.
        bool acceptsShade(RuxoContext& context, RuxoShadeData*, RuxoShadeInstance*) override {
            return context.hit.point.x <= 4.0f;
        }
    };
    smoke.leaveRenderer();
    const Refusing front(renderer);
    EXPECT_NEAR(transparency(), std::pow(0.9f, 4.0f), tolerance);
}

TEST_F(VolumePrimitive, AWallInsideHidesWhatIsBehindAndAPaneDoesNot) {
    smoke.setFire(FireOpacityMode::smoke, test::uniform(0.5f), Color(2.0f, 0.0f, 0.0f));
    renderer.world.addPlane({6.25f, 0, 0}, {1, 0, 0}, {.diffuse = {}, .emission = {0, 1, 0}});
    // The wall at 6.25 cuts the thirteenth step short. Twelve whole layers, 6 units, lie in front
    // of it, so about 0.53 of its green shows through.
    const float inFront = std::pow(0.9f, 6.0f);
    EXPECT_TRUE(isNear(renderer.trace(throughSmoke).color, Color(1 - inFront, inFront, 0.0f), tolerance));

    renderer.world.shapes.clear();
    // The last two panes stand between the layer ends at 6.125 and 6.625, so a single step has to
    // cope with both.
    for (const float x : {0.125f, 6.25f, 6.375f})
        renderer.world.addPlane({x, 0, 0}, {1, 0, 0}, {.diffuse = {}, .transparency = Color(1.0f)});
    // The march starts afresh behind the first pane, so its last step no longer fits.
    EXPECT_NEAR(transparency(), std::pow(0.9f, 15.5f), tolerance);
}

TEST_F(VolumePrimitive, AKeptLayerDoesNotOverrideANearerHit) {
    const ChildContext context = renderer.newContext(throughSmoke);
    RSRay ray = context->ray;
    ASSERT_EQ(smoke.intersect(ray), HitKind::volume);
    HitRecord first;
    smoke.fillHitRecord(ray, first);
    // Puts a nearer hit in front of the layer that was just found at 4.5. The volume must then
    // report a miss and leave the distance alone, or it would cover an object that is closer.
    ray.hitDistance = 4.25f;
    EXPECT_EQ(smoke.intersect(ray), HitKind::none);
    EXPECT_EQ(ray.hitDistance, 4.25f);

    // A context without a serial goes on with whichever ray was there last.
    const ChildContext other = renderer.newContext(throughSmoke);
    other->serial = 0;
    other->ray.mint = 4.5f;
    ASSERT_EQ(smoke.intersect(other->ray), HitKind::volume);
    EXPECT_EQ(other->ray.hitDistance, 5.0f);
    // The march state is carried over from the earlier ray, but the illuminator has to be bound to
    // the new context. Otherwise it would go on working for the old one.
    EXPECT_EQ(smoke.rayDataTables.find(*other)->data.illuminator.getContext(), other.get());
}

TEST_F(VolumePrimitive, EachNodeFlagHidesItFromOneKindOfRay) {
    const std::pair<NodeFlag, RayFlag> cases[] = {{NodeFlag::hiddenFromCamera, RayFlag::camera},
                                                  {NodeFlag::castsNoShadow, RayFlag::shadow},
                                                  {NodeFlag::hiddenFromReflections, RayFlag::reflection},
                                                  {NodeFlag::hiddenFromRefractions, RayFlag::refraction},
                                                  {NodeFlag::hiddenFromGi, RayFlag::gi}};
    for (const auto& [nodeFlag, hiddenFrom] : cases) {
        // Assignment replaces all flags, so just one is set at a time. Each flag is tried against
        // all five kinds of ray, which also catches a flag that hides too much.
        smoke.nodeFlags = nodeFlag;
        for (const auto& [unused, kind] : cases)
            EXPECT_EQ(transparency({.flags = kind}) == 1.0f, kind == hiddenFrom);
    }
}

TEST_F(VolumePrimitive, HeatHazeBendsRaysAlongItsGradientOnly) {
    smoke.flags.set({ShaderFlag::heatHaze, ShaderFlag::jitter});
    smoke.bind(ChannelSlot::opacity, test::uniform(0.0f));
    smoke.params.hhFactor = 1e-3f;
    renderer.world.background = [](const Vector& d) { return Color(d.x, d.y, d.z); };

    smoke.bind(ChannelSlot::surface, test::uniform(300.0f));
    // A large but constant value has no gradient, so the ray must go straight on.
    EXPECT_TRUE(isNear(renderer.trace(throughSmoke).color, Color(1.0f, 0.0f, 0.0f), 1e-6f));

    // Each of the 32 steps turns the ray by step * factor * gradient.
    smoke.bind(ChannelSlot::surface, [](const Vector& p) { return 2.0f * p.y; });
    const standin::Pixel bent = renderer.trace(throughSmoke);
    // The gradient is 2 along y, so the sideways turn is 32 * 0.5 * 0.001 * 2 = 0.032. The
    // background returns the direction as a colour, which makes the turn visible as green.
    EXPECT_TRUE(isNear(bent.color, Color(1.0f, 32 * 0.5f * 1e-3f * 2.0f, 0.0f), 2e-3f));
    EXPECT_EQ(bent.alpha, Color(1.0f));
}

/// Like the particle shader, it reports hits that show nothing, and misses that are not the end.
struct SparseVolume : test::RenderedVolume {
    using RenderedVolume::RenderedVolume;
    // Splits the ray into three parts. Up to distance 8 it reports misses, from 8 to 12 it reports
    // hits whose step was cleared, and beyond 12 the real result is passed on.
    bool marchRay(RaySegment& segment, Illuminator& light, float time, bool first, Color* diffuse) override {
        const bool found = RenderedVolume::marchRay(segment, light, time, first, diffuse);
        if (segment.t() > 12.0f) return found;
        segment.clearStep();
        return segment.t() > 8.0f;
    }
};

TEST_F(VolumePrimitive, DroppedHitsDoNotEndTheRay) {
    smoke.leaveRenderer();
    const SparseVolume sparse(renderer);
    // Distance 12 is x = 8, so the last 8 units are all that should count. Stopping at the first
    // miss or at an empty hit would give a transparency of 1.
    EXPECT_NEAR(transparency(), std::pow(0.9f, 8.0f), tolerance);
}

TEST_F(VolumePrimitive, BoundsFollowTheGridOverTheShutter) {
    const Transform open = Transform::scaling({1, 2, 3});
    const Transform close = open.then(Transform::translation({-5, 0, 0}));
    // The volume takes world-to-grid transforms, hence the inverses.
    smoke.setTransforms(open.inverse(), close.inverse(), Transform::identity());
    smoke.params.motionBlurOn = true;
    smoke.getWorldBoundingBox(false);
    EXPECT_TRUE(isNear(smoke.worldBox.pmin, Vector{}, 1e-5f));
    // Computes the box over the whole shutter and stores it in the volume, so this call has to
    // come before the split. The grid slides by -5 in x, so the box must reach from -5 to 16.
    smoke.getWorldBoundingBox(true);

    Box below, above;
    smoke.geomGenerator.splitBBox(1, 7.0f, below, above);
    // Cutting y at 7 leaves x and z whole. Scaled by (1, 2, 3), the 16 cells reach 16, 32 and 48.
    EXPECT_TRUE(isNear(below.pmin, {-5, 0, 0}, 1e-4f) && isNear(below.pmax, {16, 7, 48}, 1e-4f));
    EXPECT_TRUE(isNear(above.pmin, {-5, 7, 0}, 1e-4f) && isNear(above.pmax, {16, 32, 48}, 1e-4f));
}

TEST_F(VolumePrimitive, TheShadeInstanceMapsHitsIntoTheMovingGrid) {
    const Transform open = Transform::scaling(Vector(2.0f));
    const Transform close = open.then(Transform::translation({0, 4, 0}));
    smoke.setTransforms(open.inverse(), close.inverse(), Transform::identity());
    smoke.params.motionBlurOn = true;
    smoke.params.frameSeconds = 0.1f;
    smoke.params.bias = 0.25f;
    smoke.velocity = [](const Vector& p) { return Vector(0, 0, 10 * p.y); };
    smoke.updateMotionTransforms(Transform::translation({1, 1, 1}), Transform::identity());

    const ChildContext context = renderer.newContext(throughSmoke, {.time = 0.5f});
    context->setHit(smoke.hitRecordAt({2, 8, 6}, {1, 0, 0}), HitKind::volume);
    auto* object = queryInterface<ObjectShadeInstance>(context->hit.shadeInstance);
    // The object's own offset of (1, 1, 1) is taken off: (2, 8, 6) becomes (1, 7, 5). The grid's
    // transform plays no part here.
    EXPECT_TRUE(isNear(object->getObjectPoint(*context), {1, 7, 5}, 1e-5f));
    // Halfway through the shutter the grid has moved by 2 in y, so the point is (2, 8 - 2, 6) / 2
    // = (1, 3, 3). Vectors, tested below, are scaled but not shifted.
    EXPECT_TRUE(isNear(object->worldToObjectPoint(*context, {2, 8, 6}), {1, 3, 3}, 1e-5f));
    EXPECT_TRUE(isNear(object->objectToWorldPoint(*context, {1, 3, 3}), {2, 6, 6}, 1e-5f));
    EXPECT_TRUE(isNear(object->worldToObjectVector(*context, {2, 8, 6}), {1, 4, 3}, 1e-5f));
    EXPECT_TRUE(isNear(object->objectToWorldVector(*context, {1, 4, 3}), {2, 8, 6}, 1e-5f));
    // At grid height 3 the smoke moves 30 cells per second along z. Over a frame of 0.1 seconds
    // that is 3 cells or 6 world units. The 4 in y is the grid's own motion.
    EXPECT_TRUE(isNear(object->getVelocity(*context), {0, 4, 6}, 1e-4f));
    // The bias of 0.25 is in cells, so it comes to 0.5 world units, which moves x from 2 to 1.5.
    EXPECT_TRUE(isNear(queryInterface<ReferencedSurface>(&smoke.shadeInst)->getReferencePoint(*context),
                       {1.5f, 8, 6}, 1e-5f));
}

TEST_F(VolumePrimitive, BSDFsAreRecycledAndOfferedOnlyWithADiffuseColour) {
    const ChildContext context = renderer.newContext(throughSmoke);
    auto* pool = queryInterface<BSDFInterface>(&smoke);
    ASSERT_TRUE(pool);
    BSDFSampler* first = pool->newBSDF(*context, 0);
    EXPECT_EQ(static_cast<MyWhiteBRDF2*>(first)->scatterWithGI, 0.0f);
    // The first request already paid for the storage, so nine more must not touch the heap.
    EXPECT_EQ(test::countAllocations([&] {
                  for (int i = 0; i < 9; ++i) pool->newBSDF(*context, 0);
              }),
              0);
    pool->deleteBSDF(*context, first);
    // A returned BSDF is handed out again first, so its address must not be used after it has been
    // given back.
    EXPECT_EQ(pool->newBSDF(*context, 0), first);
    {
        const test::HeapFault fault(0);
        // Ten are in use by now, so one more needs new storage. When the heap refuses it, the pool
        // returns null and does not throw; callers have to check.
        EXPECT_EQ(pool->newBSDF(*context, 0), nullptr);
    }
    smoke.freeThreadShadeBlocks();
    // After the thread's blocks are freed the pool hands out nothing, although the heap works
    // again. BSDFs obtained earlier must not be used past this point.
    EXPECT_EQ(pool->newBSDF(*context, 0), nullptr);
    smoke.flags.clear(ShaderFlag::diffuse);
    EXPECT_EQ(queryInterface<BSDFInterface>(&smoke), nullptr);
}

} // namespace

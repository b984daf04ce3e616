/*
 * Traces rays through a volume of 16 cells a side and checks where they cross the level of a
 * field. The trace helper passes its own copy of the ray to findRayInterval and reads the hit from
 * the shortened tMax, so distances count in multiples of the ray's direction. Two further tests
 * cover refining a single crossing and bending a direction by heat.
 */
#include "tests/support/near.h"
#include "tests/support/random.h"
#include "tests/support/volumes.h"

using test::isNear;

namespace {

struct Hit {
    float t;
    Vector normal;
    bool startsInside;
};

/// Inside is x > 5.5 until a test binds another field.
class Isosurface : public testing::Test {
protected:
    Isosurface() {
        volume.bind(ChannelSlot::surface, [](const Vector& p) { return p.x; });
        volume.params.surfLevel = 5.5f;
    }

    std::optional<Hit> trace(GridRay ray, Crossings crossings, float step = 0.8f, bool cellStepping = false) {
        Hit hit{};
        if (!volume.findRayInterval(ray, &hit.normal, crossings, step, ownSampler, cellStepping, 0.0f,
                                    &hit.startsInside))
            return {};
        hit.t = ray.tMax;
        return hit;
    }

    test::Volume volume{Vec3i(16)};
};

TEST_F(Isosurface, FindsAcceptedCrossingsAndClosesTheSurfaceAtTheFaces) {
    using enum Crossings;
    // The field is x itself, so the distances follow from positions: from -2 at speed 2 the level
    // is reached at (5.5 + 2) / 2 = 3.75. The grid's face at 16 closes the inside, so a ray from 0
    // leaves at 16 and one from 20 enters at 4, both with the face's normal.
    const struct {
        float from, direction, reach;
        Crossings crossings;
        std::optional<Hit> hit;
    } cases[] = {
        {0, 1, 100, entering, Hit{5.5f, {-1, 0, 0}, false}},
        {-2, 2, 100, either, Hit{3.75f, {-1, 0, 0}, false}},
        {0, 1, 5.55f, entering, Hit{5.5f, {-1, 0, 0}, false}},
        {0, 1, 5.4f, entering, {}},
        {0, 1, 100, leaving, Hit{16, {1, 0, 0}, false}},
        {0, 1, 12, leaving, {}},
        {20, -1, 100, entering, Hit{4, {1, 0, 0}, true}},
        {20, -1, 100, leaving, Hit{14.5f, {-1, 0, 0}, true}},
        {10, -1, 100, entering, {}},
        {5.4f, 1, 100, leaving, Hit{10.6f, {1, 0, 0}, true}},
        {-2, -1, 100, either, {}},
    };
    for (const auto& [from, direction, reach, crossings, expected] : cases) {
        SCOPED_TRACE(testing::Message() << "from " << from << " for " << reach);
        const std::optional<Hit> hit = trace({{from, 3, 3}, {direction, -0.0f, 0}, 0.0f, reach}, crossings);
        ASSERT_EQ(hit.has_value(), expected.has_value());
        if (!hit) continue;
        EXPECT_NEAR(hit->t, expected->t, 1e-4f);
        EXPECT_TRUE(isNear(hit->normal, expected->normal, 1e-4f));
        EXPECT_EQ(hit->startsInside, expected->startsInside);
    }
}

TEST_F(Isosurface, HitsASphereAtItsRadiusFromAnySide) {
    const Vector center(8.0f);
    volume.bind(ChannelSlot::surface, [&](const Vector& p) { return -lengthSqr(p - center); });
    volume.params.sampler = SamplerKind::bSpline;
    // The spline adds a quarter to each of the three squares.
    volume.params.surfLevel = -25.75f;
    test::Random random;
    for (int i = 0; i < 100; ++i) {
        const Vector outwards = random.direction();
        // At the level the squared radius is 25.75 - 0.75 = 25, so a start 20 away from the centre
        // meets the sphere after 20 - 5 = 15.
        const std::optional<Hit> hit =
            trace({center + outwards * 20.0f, -outwards, 0.0f, largeFloat}, Crossings::entering, 2.0f);
        ASSERT_TRUE(hit);
        EXPECT_NEAR(hit->t, 15.0f, 1e-3f);
        EXPECT_TRUE(isNear(hit->normal, outwards, 5e-3f));
    }
}

TEST_F(Isosurface, CellSteppingFindsASheetThatLongStepsMiss) {
    // The value passes 5.5 halfway between cells 6 and 7, at x = 6.5, which the ray reaches at 6.4
    // / 0.7. The sheet is only one cell thick, so steps of 6 pass over it.
    volume.bind(ChannelSlot::surface, [](const Vector& p) { return p.x == 7.0f ? 11.0f : 0.0f; });
    const GridRay ray({0.1f, 3.3f, 3}, {0.7f, 0.01f, 0}, 0.0f, 100.0f);
    EXPECT_FALSE(trace(ray, Crossings::entering, 6.0f));
    EXPECT_NEAR(trace(ray, Crossings::entering, 6.0f, true).value().t, 6.4f / 0.7f, 1e-4f);
}

TEST_F(Isosurface, EndsWhateverTheStep) {
    for (const float step : {0.0f, -1.0f, NAN})
        EXPECT_FALSE(trace(test::alongX(volume), Crossings::either, step));
    EXPECT_FALSE(trace({Vector(3.0f), {}, 0.0f, largeFloat}, Crossings::either));
    EXPECT_NEAR(trace(test::alongX(volume), Crossings::entering, INFINITY).value().t, 5.5f, 1e-4f);
    // Around 2^20 neighbouring floats are 0.125 apart. Adding a step of 0.001 there would change
    // nothing, and the tolerance cannot be much finer than that spacing.
    EXPECT_NEAR(trace({{-0x1p20f, 3, 3}, {1, 0, 0}, 0.0f, largeFloat}, Crossings::entering, 1e-3f).value().t,
                0x1p20f + 5.5f, 0.2f);
}

TEST_F(Isosurface, RefiningValuesOnOneSideTakesTheNearerEnd) {
    GridRay ray({0, 3, 3}, {1, 0, 0}, 1.0f, 2.0f);
    volume.bind(ChannelSlot::surface, test::uniform(0.0f));
    Vector normal;
    // The end values 5 and 1 both lie below 5.5, so nothing is crossed. 5 is the nearer one and
    // belongs to the ray's start at 1. The flat field has no gradient, so the normal falls back to
    // facing the ray.
    EXPECT_EQ(volume.refineSurfaceCrossing(ray, 5.0f, 1.0f, &normal, ownSampler, 0.0f), 1.0f);
    EXPECT_EQ(normal, Vector(-1, 0, 0));
}

TEST_F(Isosurface, HeatBendsOnlyRaysThatCrossItsGradient) {
    volume.params.hhFactor = 0.25f;
    Vector across(0, 1, 0), along(1, 0, 0);
    EXPECT_TRUE(volume.perturbNormal(Vector(3.3f), across, 3.0f, 0.0f));
    // The push along the gradient is 0.25 * 3 = 0.75, and (0.75, 1) brought to unit length is
    // (0.6, 0.8).
    EXPECT_TRUE(isNear(across, Vector(0.6f, 0.8f, 0), 1e-3f));
    EXPECT_FALSE(volume.perturbNormal(Vector(3.3f), along, 3.0f, 0.0f));
}

} // namespace

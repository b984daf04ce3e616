/*
 * Traces rays against the surface where a volume's field crosses zero, mostly a ball of radius 6
 * around (8, 8, 8), and checks hit points, normals and counts against plain geometry. The fixture
 * builds the ball and collects the hits along a ray. Tests then replace the field, place the
 * volume, give it a material or cut it with a cutter tree. Cutters made of cubes show which hits
 * come from the ball and which from a cut wall.
 */
#include "tests/support/log_capture.h"
#include "tests/support/near.h"
#include "tests/support/random.h"
#include "tests/support/rendered_volume.h"

using namespace RuxUtils;
using test::isNear;

namespace {

const Vector center(8.0f);
constexpr float radius = 6.0f;

/// Three slabs of the unit cube, across x: from -1 to -0.8, from -0.6 to -0.4, and from 0.4 to 0.6.
class SlabCutter : public ZORUtils::ZorKDTree {
public:
    // The build may call getBBox, which works here because the cube member is ready before the
    // constructor's body runs. Faces are numbered through all slabs: face / 6 is the slab and face
    // % 6 the side of its cube.
    SlabCutter() { EXPECT_TRUE(build(3 * 6, Mode::boxes, Threads::one)); }

    Box getBBox(int face) const override { return slab(face).transformBox(cube.getBBox(face % 6)); }
    HitKind intersectObject(int face, Ray& ray, float time) const override {
        const Transform toCube = slab(face).inverse();
        // The direction is not normalized after the transform, so distances mean the same in both
        // spaces and tmax can be carried over and back as it is.
        Ray local(toCube.transformPoint(ray.origin), toCube.transformVector(ray.direction), ray.tmin,
                  ray.tmax);
        const HitKind kind = cube.intersectObject(face % 6, local, time);
        ray.tmax = local.tmax;
        return kind;
    }
    // The cube's normal needs no transform, since a slab is only scaled along the axes and
    // shifted.
    Vector getNormal(int face, const Ray& ray) const override { return cube.getNormal(face % 6, ray); }

private:
    static Transform slab(int face) {
        constexpr float middles[] = {-0.9f, -0.5f, 0.5f};
        // The cube reaches from -1 to 1, so scaling x by 0.1 and moving it to -0.9 gives the slab
        // from -1 to -0.8.
        return Transform::scaling({0.1f, 1, 1}).then(Transform::translation({middles[face / 6], 0, 0}));
    }

    test::CubeCutter cube;
};

struct RenderedIsosurface : testing::Test {
    RenderedIsosurface() {
        // The field is positive inside, zero on the surface and negative outside.
        ball.makeIsosurface([](const Vector& p) { return radius - length(p - center); });
    }
    std::vector<HitRecord> hits(const Ray& ray, const standin::RayOptions& options = {}) {
        return test::hitsAlong(*renderer.newContext(ray, options));
    }

    standin::Renderer renderer;
    test::RenderedVolume ball{renderer, nullptr};
};

TEST_F(RenderedIsosurface, ALinearFieldIsAPlaneUnderAnyPlacement) {
    const Vector slope(1.0f, 0.5f, -0.25f);
    ball.makeIsosurface([&](const Vector& p) { return dot(p - center, slope); });
    // A mirrored placement reverses handedness, and the normal must still point outwards.
    for (const float mirror : {1.0f, -1.0f}) {
        const Transform gridToWorld = Transform::scaling({2.0f * mirror, 0.5f, 1.0f})
                                          .then(Transform::rotation(normalize(Vector(1, 2, 3)), 0.9f))
                                          .then(Transform::translation({5, -3, 1}));
        ball.place(gridToWorld);
        const Transform worldToGrid = gridToWorld.inverse();
        // A normal transforms by the transpose of the inverse, so the slope is dotted with each
        // axis of worldToGrid. The sign is flipped because the field grows towards the inside.
        const Vector outward =
            -normalize(Vector(dot(worldToGrid.axis[0], slope), dot(worldToGrid.axis[1], slope),
                              dot(worldToGrid.axis[2], slope)));
        // The start is on the outer side: its offset (-6, -1, 1) from the centre gives a field of
        // -6 - 0.5 - 0.25 = -6.75.
        const Vector from = gridToWorld.transformPoint({2, 7, 9}),
                     onPlane = gridToWorld.transformPoint(center);

        const std::vector<HitRecord> found = hits({from, onPlane - from});
        ASSERT_EQ(found.size(), 1u);
        EXPECT_TRUE(isNear(found[0].point, onPlane, 1e-3f));
        EXPECT_TRUE(isNear(found[0].normal, outward, 1e-2f));
    }
}

TEST_F(RenderedIsosurface, OnlyShadowRaysMeetBothSides) {
    EXPECT_EQ(hits(test::throughSmoke).size(), 1u);
    const std::vector<HitRecord> both = hits(test::throughSmoke, test::asShadow);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_TRUE(isNear(both[1].point, {14, 8, 8}, 1e-3f));
    EXPECT_GT(both[1].normal.x, 0.9f);

    // Layers of smoke that come before a hit must not make the ray lose count of its side.
    ball.material = std::make_unique<standin::SurfaceMaterial>(standin::Look{.transparency = Color(0.5f)});
    test::RenderedVolume smoke(renderer, test::uniform(0.01f));
    // The surface lets half through on each of its two crossings, hence 0.25. If the ray lost its
    // side, one crossing would be missing.
    EXPECT_NEAR(renderer.trace(test::throughSmoke, test::asShadow).transparency.g,
                0.25f * std::pow(0.9f, 0.16f), 2e-3f);
}

TEST_F(RenderedIsosurface, RefractedRaysFindTheFarSide) {
    ball.params.sampler = SamplerKind::bSpline;
    ball.material = std::make_unique<standin::SurfaceMaterial>(
        standin::Look{.diffuse = {}, .ior = 1.5f, .refraction = Color(1.0f)});
    // Only directions almost along x see the bright background, so the ray must pass both surfaces
    // nearly unbent.
    renderer.world.background = [](const Vector& d) { return Color(d.x > 0.99f ? 1.0f : 0.0f); };
    // At an index of 1.5 a surface met head-on reflects (0.5 / 2.5)² = 0.04, so 0.96 passes at
    // each of the two.
    EXPECT_NEAR(renderer.trace(test::throughSmoke).color.g, 0.96f * 0.96f, 5e-3f);
}

/// The distances between which a ray is inside a body; empty when the first is above the second.
using Span = std::pair<float, float>;

// Takes a unit direction. It finds the point of the ray nearest the centre and steps half a chord
// to either side.
Span spanInBall(const Ray& ray) {
    const float closest = dot(center - ray.origin, ray.direction);
    const float halfChordSqr = sqr(radius) - lengthSqr(ray.origin + ray.direction * closest - center);
    if (halfChordSqr < 0.0f) return {1.0f, 0.0f};
    return {closest - std::sqrt(halfChordSqr), closest + std::sqrt(halfChordSqr)};
}

TEST_F(RenderedIsosurface, TheCutterKeepsOrRemovesWhatIsInsideIt) {
    const Box box{{5, 1, 9}, {15, 11, 15}};
    test::CubeCutter cutter;
    cutter.cut(ball, Transform::scaling(box.size() * 0.5f).then(Transform::translation(box.center())));
    test::Random random;
    int cutFaces = 0, roundFaces = 0;
    for (int i = 0; i < 600; ++i) {
        const bool inverted = i % 2;
        ball.flags.set(ShaderFlag::invertCutter, inverted);
        const Vector from = center + random.direction() * 20.0f;
        // The target is at most sqrt(27), about 5.2, from the centre, so every ray meets the ball.
        const Ray ray{from, normalize(center + random.point(-3.0f, 3.0f) - from)};
        const auto [ballIn, ballOut] = spanInBall(ray);
        GridRay inBox(ray.origin, ray.direction, 0.0f, largeFloat);
        inBox.clipTo(box);
        const float nearestTie = std::min({std::abs(ballIn - inBox.tMin), std::abs(ballIn - inBox.tMax),
                                           std::abs(ballOut - inBox.tMin), std::abs(ballOut - inBox.tMax)});
        // When two of the boundaries nearly coincide, the small error of the sampled surface could
        // swap their order, so such rays are left out.
        if (nearestTie < 0.2f) continue;

        const bool entersInBox = inBox.tMin < ballIn && ballIn < inBox.tMax;
        // Normally the cutter keeps what is inside it, so a cut shows where the ray enters the
        // box. When inverted it removes that part, and the cut shows where the ray leaves. With
        // the ball from 14 to 26 and the box from 16 to 22, the hit is at 16 normally and at 14
        // when inverted.
        const float wall = inverted ? inBox.tMax : inBox.tMin;
        const bool isRound = entersInBox != inverted;
        const bool isCut = !isRound && !inBox.misses() && ballIn < wall && wall < ballOut;
        const std::vector<HitRecord> found = hits(ray);
        ASSERT_EQ(!found.empty(), isRound || isCut) << i;
        if (found.empty()) continue;
        // A cut is reported 0.02 in front of the wall and is exact, while the round surface is
        // sampled and gets a wider tolerance.
        EXPECT_NEAR(found[0].distance, isCut ? wall - 0.02f : ballIn, isCut ? 1e-4f : 0.15f) << i;
        EXPECT_LT(dot(found[0].normal, ray.direction), 0.0f) << i;
        if (isCut) {
            EXPECT_EQ(maxComponent(absEach(found[0].normal)), 1.0f) << i;
        }
        ++(isCut ? cutFaces : roundFaces);
    }
    // Makes sure that both kinds of hit were really tested.
    EXPECT_GT(std::min(cutFaces, roundFaces), 100);
}

TEST_F(RenderedIsosurface, ASmoothedCutterNormalNeverFacesAwayFromTheRay) {
    struct : test::CubeCutter {
        // This normal leans along the ray, which travels in +x. The hit must lose that part and
        // keep the rest, (0, 1, 0), with x just below zero.
        Vector getNormal(int, const Ray&) const override { return {0.6f, 0.8f, 0}; }
    } cutter;
    cutter.cut(ball, Transform::scaling(Vector(2.0f)).then(Transform::translation(center)));
    const std::vector<HitRecord> found = hits(test::throughSmoke);
    ASSERT_FALSE(found.empty());
    EXPECT_TRUE(isNear(found[0].normal, {0, 1, 0}, 1e-3f));
    EXPECT_LT(found[0].normal.x, 0.0f);
}

TEST_F(RenderedIsosurface, ACutterOfSeveralPiecesIsFollowedFromAnyStart) {
    const test::LogCapture log;
    SlabCutter cutter;
    ball.cutterTree = &cutter;
    // The slabs span x from -4 to -2, from 0 to 2 and from 10 to 12; the ball's chord is from 3.53 to 12.47.
    const Transform placed = Transform::scaling(Vector(10.0f)).then(Transform::translation({6, 8, 8}));
    ball.setGizmoTransform(placed, placed);

    // The first two starts must pass over whatever lies outside the last slab and meet its wall at
    // 10. The third starts within both slab and ball, so it meets the wall at 12 from inside, with
    // the normal turned round.
    const struct {
        float start, hit, normal;
    } cases[] = {{-9.0f, 9.98f, -1.0f}, {6.0f, 9.98f, -1.0f}, {11.0f, 12.02f, 1.0f}};
    for (const auto& [start, hit, normal] : cases) {
        const std::vector<HitRecord> found = hits({{start, 12, 8}, {1, 0, 0}});
        ASSERT_FALSE(found.empty()) << start;
        EXPECT_NEAR(found[0].point.x, hit, 1e-3f);
        EXPECT_TRUE(isNear(found[0].normal, {normal, 0, 0}, 1e-5f));
    }

    // Off the axis the last slab holds the ball's own far side.
    const std::vector<HitRecord> found = hits({{-9, 13, 8}, {1, 0, 0}}, test::asShadow);
    ASSERT_EQ(found.size(), 2u);
    // At y = 13 the ray passes 5 from the centre, so it leaves the ball sqrt(36 - 25) beyond x =
    // 8, at about 11.32. That is inside the slab from 10 to 12, so the surface there is the ball's
    // own.
    EXPECT_NEAR(found[1].point.x, 8.0f + std::sqrt(11.0f), 0.05f);
    EXPECT_GT(found[1].normal.y, 0.7f);
    EXPECT_EQ(log.text(), "");
}

struct ShadowlessSmoke : test::RenderedVolume {
    using RenderedVolume::RenderedVolume;
    bool isShadowExcluded(const VolumeShader*) const override { return excludes; }
    bool excludes = false;
};

TEST_F(RenderedIsosurface, AVolumeCanRefuseItsShadow) {
    ShadowlessSmoke smoke(renderer, test::uniform(1.0f), Vec3i(2));
    // This puts the smoke below the ball, whose lowest point is at z = 2, so the ball stands
    // between it and the lamp. The smoke stays black until it is excluded from the shadow.
    smoke.place(Transform::translation({7, 7, -4}));
    renderer.world.lamps = {standin::Lamp::directional({0, 0, 1}, Color(1.0f))};
    const Ray underBall{{0, 8, -3}, {1, 0, 0}};
    EXPECT_EQ(renderer.trace(underBall).color, Color{});
    smoke.excludes = true;
    EXPECT_GT(renderer.trace(underBall).color.g, 0.03f);
}

} // namespace

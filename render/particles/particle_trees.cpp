/*
 * Builds trees over point and sphere records, and finds where rays hit the spheres. The build
 * reads the records through the box, centre and transform overrides, so the record pointers and
 * shutter values are set before it starts. Resting spheres also get a packed copy of the tree,
 * with their centres and squared radii in leaf order, which rays screen four at a time. Moving
 * spheres, or a copy that failed, send rays through the tree itself. Both walks end in the same
 * sphere test, which shortens the ray as it finds hits.
 */
#include "render/particles/particle_trees.h"

#include "foundation/zorutils/kd_tree/ray_walk.h"
#include "foundation/zorutils/log.h"
#include "volume/volume_shader.h"

#include <bit>
#include <cfloat>
#include <climits>
#include <xmmintrin.h>

bool ParticleRecordTree::reportProgress(int progress) {
    return progressShader->progressUpdate(progress, fullProgress);
}

bool ParticleRecordTree::buildFor(VolumeShader& shader, size_t count, Mode mode) {
    // Progress reports go through this pointer, so it must be set before the build begins.
    progressShader = &shader;
    return build(static_cast<int>(count), mode, Threads::many);
}

bool ParticlePointTree::buildOver(std::span<const PointRecord> records, float extraSize,
                                  VolumeShader& shader) {
    points = records.data();
    reach = extraSize;
    // A reach of 0 leaves the cubes without extent, so the positions alone will do; otherwise the
    // tree needs boxes.
    return buildFor(shader, records.size(), extraSize == 0.0f ? Mode::points : Mode::boxes);
}

Box ParticlePointTree::getBBox(int point) const {
    return Box::around(points[point].position, reach);
}

float ParticlePointTree::distanceSq(int point, const Vector& from) const {
    return lengthSqr(points[point].position - from);
}

bool ParticleSphereTree::buildOver(std::span<const SphereRecord> records,
                                   std::span<const Vector> recordVelocities, VolumeShader& shader) {
    // The packed copy belongs to the previous records. Were it left in place, a moving build would
    // still be traced through it, because `traceRay` looks only at whether the copy is empty.
    clear();
    spheres = records.data();
    velocities = recordVelocities;
    moving = shader.params.motionBlurOn;
    shutterLength = shader.params.shutterLength;
    shutterCentre = shader.params.shutterCentre;
    // Moving spheres are bounded through `getTransform`, resting ones through `getBBox`.
    if (!buildFor(shader, records.size(), moving ? Mode::transformed : Mode::boxes)) {
        clear();
        return false;
    }
    // A failed copy costs speed, not correctness, so the build still succeeds.
    if (!moving && !pack()) logMessage("#sphere tree not packed\n");
    return true;
}

bool ParticleSphereTree::pack() {
    // The order matters: `copyBalls` reads the leaf lists that packing has just laid out.
    if (packed.pack(root()) && copyBalls()) return true;
    // Rays then walk the tree itself, as they do among moving spheres.
    packed.clear();
    balls.clear();
    return false;
}

bool ParticleSphereTree::copyBalls() {
    const std::span<const int> listed = packed.objects();
    // A screen that starts at the last entry reads three more. Ten listed spheres thus need 13
    // balls, since a block at entry 9 reads entries 9 to 12.
    const size_t withPadding = listed.size() + screenWidth - 1;
    if (withPadding > INT_MAX || !balls.setExactSize(static_cast<int>(withPadding), Ball{})) return false;
    for (size_t entry = 0; entry < listed.size(); ++entry) {
        const SphereRecord& record = spheres[listed[entry]];
        // Balls follow the leaf lists, not the records, so a sphere that two leaves list is copied
        // for both.
        balls[entry] = {record.position, record.radiusSq};
    }
    return true;
}

void ParticleSphereTree::clear() {
    ZorKDTree::clear();
    packed.clear();
    balls.clear();
}

Box ParticleSphereTree::getBBox(int sphere) const {
    return Box::around(spheres[sphere].position, spheres[sphere].radius);
}

Transform ParticleSphereTree::getTransform(int sphere) const {
    // A sphere that moves less than about 3% of its radius in half the shutter is bounded as if at rest.
    constexpr double leastTravelSq = 0.001;

    const SphereRecord& record = spheres[sphere];
    const float radius = record.radius;
    const Vector velocity = velocityOf(sphere);
    const Vector halfPath = velocity * shutterLength * 0.5f;
    // The negated comparison also sends a path that is NaN to the resting case. Past this line the
    // path has a length above 0, which the normalisations and the division by `travel` need.
    if (!(lengthSqr(halfPath) > record.radiusSq * leastTravelSq))
        return {{{radius, 0, 0}, {0, radius, 0}, {0, 0, radius}}, record.position};

    const Vector side = normalize(cross(halfPath, leastAlignedAxis(halfPath)));
    const Vector up = normalize(cross(side, halfPath));
    const float travel = length(halfPath);
    // The long axis reaches from the middle of the path to the far side of the sphere at its end.
    // With a travel of 4 and a radius of 1, the factor 5 / 4 stretches the half path to 5.
    return {{up * radius, side * radius, halfPath * ((travel + radius) / travel)},
            record.position + velocity * shutterCentre};
}

ParticleSphereTree::HitKind ParticleSphereTree::intersectObject(int sphere, Ray& ray, float time) const {
    const SphereRecord& record = spheres[sphere];
    Vector origin = ray.origin - record.position;
    // The ray is moved back instead of the sphere forward. With a shutter length of 2 and a centre
    // of 0.5, times 0 and 1 stand for offsets of -0.5 and 1.5 times the velocity.
    if (moving) origin -= velocityOf(sphere) * ((time - 0.5f) * shutterLength + shutterCentre);
    return intersectFrom(origin, record.radiusSq, ray);
}

ParticleSphereTree::HitKind ParticleSphereTree::intersectFrom(const Vector& origin, float radiusSq,
                                                              Ray& ray) const {
    // The cross product, and the pairing of the roots below, stay exact for a small sphere far away.
    const float a = lengthSqr(ray.direction);
    const float discriminant = a * radiusSq - lengthSqr(cross(origin, ray.direction));
    if (discriminant < 0.0f) return HitKind::none;

    const float b = dot(origin, ray.direction);
    const float c = lengthSqr(origin) - radiusSq;
    const bool movesAway = b >= 0.0f;
    // Both terms of `q` have the same sign, so nothing cancels; the other root follows as `c / q`,
    // because the roots multiply to `c / a`. For a unit direction straight at a unit sphere 5
    // away, b = -5, c = 24 and q = 6, which gives entry 24 / 6 = 4 and exit 6.
    const float q = movesAway ? -b - std::sqrt(discriminant) : std::sqrt(discriminant) - b;

    if (const float entry = movesAway ? q / a : c / q; entry > ray.tmin) {
        // The exit lies no nearer than the entry, so it need not be tried. At equal distances the
        // earlier hit stays.
        if (entry >= ray.tmax) return HitKind::none;
        ray.tmax = entry;
        return HitKind::front;
    }
    const float exit = movesAway ? c / q : q / a;
    // Reached when the entry is not beyond `tmin`, as from inside the sphere. With `anyHit` an
    // exit at 5 is taken even if `tmax` is 3, and `tmax` then grows to 5. The negated test also
    // turns a NaN root into a miss.
    if (!(exit > ray.tmin && exit < (anyHit ? FLT_MAX : ray.tmax))) return HitKind::none;
    ray.tmax = exit;
    return HitKind::back;
}

/// Tests a leaf's spheres in turn by their indices, and keeps the nearest hit.
class ParticleSphereTree::ListedLeafTest {
public:
    ListedLeafTest(const ParticleSphereTree& tree, Ray& ray, float time) : tree(tree), ray(ray), time(time) {}

    void operator()(const KDNode& leaf) {
        for (const int sphere : leaf.objects()) {
            const HitKind kind = tree.intersectObject(sphere, ray, time);
            if (kind == HitKind::none) continue;
            // An accepted hit has already changed `ray.tmax`, so later spheres are measured
            // against it and the last one accepted is the one to keep.
            hitSphere = sphere;
            hitKind = kind;
        }
    }

    int hitSphere = noObject;
    HitKind hitKind = HitKind::none;

private:
    const ParticleSphereTree& tree;
    Ray& ray;
    float time;
};

/// Tests the run of a packed leaf's resting spheres in turn, and keeps the nearest hit by its entry in
/// the run of all leaves.
class ParticleSphereTree::PackedLeafTest {
public:
    PackedLeafTest(const ParticleSphereTree& tree, Ray& ray)
        : balls(tree.balls.data()), tree(tree), ray(ray) {}

    void operator()(const ZORUtils::kd::PackedTree::Node& leaf) {
        const uint32_t end = leaf.first() + leaf.count();
        for (uint32_t block = leaf.first(); block < end; block += screenWidth) {
            const uint32_t lanes = std::min(end - block, uint32_t{screenWidth});
            // The mask drops lanes past the leaf's end, which hold another leaf's spheres or the
            // padding. A leaf of six from entry 10 gives blocks at 10 and 14, the second with two
            // lanes and mask 3. Clearing the lowest set bit each time visits the survivors in
            // ascending order.
            for (unsigned met = meetsLine(balls + block) & ((1u << lanes) - 1); met != 0; met &= met - 1)
                test(block + std::countr_zero(met));
        }
    }

    static constexpr uint32_t noEntry = UINT32_MAX;
    uint32_t hitEntry = noEntry;
    HitKind hitKind = HitKind::none;

private:
    /// A bit for each of the `screenWidth` spheres from `ball` on that the ray's line meets: the sign of
    /// the discriminant of the sphere test, computed by the same operations.
    unsigned meetsLine(const Ball* ball) const {
        __m128 x = _mm_loadu_ps(&ball[0].position.x), y = _mm_loadu_ps(&ball[1].position.x),
               z = _mm_loadu_ps(&ball[2].position.x), radiusSq = _mm_loadu_ps(&ball[3].position.x);
        // Four balls come in as rows of x, y, z and squared radius; afterwards each register holds
        // one of these for all four.
        _MM_TRANSPOSE4_PS(x, y, z, radiusSq);
        const __m128 ox = _mm_sub_ps(origin[0], x), oy = _mm_sub_ps(origin[1], y),
                     oz = _mm_sub_ps(origin[2], z);
        const __m128 cx = _mm_sub_ps(_mm_mul_ps(oy, direction[2]), _mm_mul_ps(oz, direction[1]));
        const __m128 cy = _mm_sub_ps(_mm_mul_ps(oz, direction[0]), _mm_mul_ps(ox, direction[2]));
        const __m128 cz = _mm_sub_ps(_mm_mul_ps(ox, direction[1]), _mm_mul_ps(oy, direction[0]));
        const __m128 crossSq =
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(cx, cx), _mm_mul_ps(cy, cy)), _mm_mul_ps(cz, cz));
        const __m128 discriminant = _mm_sub_ps(_mm_mul_ps(lengthSq, radiusSq), crossSq);
        // "Not less than" keeps a NaN lane, just as the scalar test does with its `discriminant <
        // 0`, so the screen rejects nothing that the full test would let past this point.
        return static_cast<unsigned>(_mm_movemask_ps(_mm_cmpnlt_ps(discriminant, _mm_setzero_ps())));
    }

    void test(uint32_t entry) {
        const Ball& ball = balls[entry];
        // The screen knows only the endless line, so the ray's limits, including a `tmax`
        // shortened by an earlier lane, are checked here.
        const HitKind kind = tree.intersectFrom(ray.origin - ball.position, ball.radiusSq, ray);
        if (kind == HitKind::none) return;
        hitEntry = entry;
        hitKind = kind;
    }

    const Ball* balls;
    const ParticleSphereTree& tree;
    Ray& ray;
    // The ray in every lane.
    const __m128 origin[3] = {_mm_set1_ps(ray.origin.x), _mm_set1_ps(ray.origin.y),
                              _mm_set1_ps(ray.origin.z)};
    const __m128 direction[3] = {_mm_set1_ps(ray.direction.x), _mm_set1_ps(ray.direction.y),
                                 _mm_set1_ps(ray.direction.z)};
    const __m128 lengthSq = _mm_set1_ps(lengthSqr(ray.direction));
};

int ParticleSphereTree::traceRay(Ray& ray, TraverseControl* control, float time, HitKind* hitKind) const {
    using ZORUtils::kd::PackedTree;
    using ZORUtils::kd::RayWalk;

    if (control) return ZorKDTree::traceRay(ray, control, time, hitKind);
    if (packed.empty()) {
        ListedLeafTest test(*this, ray, time);
        RayWalk(ray, test).walk(&root());
        // On a miss the caller's `hitKind` stays as it was; the packed walk below keeps the same
        // rule.
        if (hitKind && test.hitSphere != noObject) *hitKind = test.hitKind;
        return test.hitSphere;
    }
    PackedLeafTest test(*this, ray);
    RayWalk<PackedLeafTest, PackedTree::Node>(ray, test).walk(&packed.root());
    if (test.hitEntry == PackedLeafTest::noEntry) return noObject;
    if (hitKind) *hitKind = test.hitKind;
    // The walk counts entries in leaf order, so the entry is turned back into the sphere's index
    // in the records.
    return packed.objects()[test.hitEntry];
}

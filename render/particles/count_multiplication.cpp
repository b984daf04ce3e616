/*
 * Adds new particles among the old ones to raise their number by a factor. `multiplyCount` builds
 * a tree over the raw positions and splits the particles among jobs; each job collects its new
 * particles in local arrays, placed by the nearest neighbours of each source, and then merges them
 * into the shared raw arrays in job order. Until that merge the raw arrays are only read. The
 * merge may move them, so the tree must not be searched afterwards. When memory runs out, all raw
 * particles are released and the result is 0.
 */
#include "foundation/ruxutils/seeded_random.h"
#include "render/particles/job_walk.h"
#include "render/particles/particle_core.h"

namespace {

using ZORUtils::Job;
using ZORUtils::ZorKDTree;
using Neighbors = std::span<const ZorKDTree::PT>;

class ParticleTree final : public ZorKDTree {
public:
    explicit ParticleTree(const Vector* positions) : positions(positions) {}

    Vector getCenter(int particle) const override { return positions[particle]; }

private:
    const Vector* positions;
};

/// What a new particle takes over from its neighbours.
struct Traits {
    Vector velocity{};
    float size = 0.0f;
    float scalar = 0.0f;
};

// Draws points in the cube from -1 to 1 and rejects those outside the ball. Scaling a point onto
// the ball instead would spoil the even spread.
Vector drawInUnitBall(uint32_t& seed) {
    const auto draw = [&seed] { return static_cast<float>(2.0 * drawFraction(seed) - 1.0); };
    for (;;)
        if (const Vector point{draw(), draw(), draw()}; lengthSqr(point) <= 1.0f) return point;
}

/// One job of the multiplication. It makes its new particles apart from the other jobs, then merges them.
/// The operations that add return false when memory runs out.
class Multiplier {
public:
    Multiplier(ParticleShaderCommon& core, const ParticleTree& tree, float cntmul)
        : core(core), tree(tree), perParticle(cntmul > 1.0f ? cntmul - 1.0f : 0.0f) {}

    /// Makes room for the new particles that `sources` old ones are expected to get.
    bool reserve(int64_t sources) {
        constexpr int spare = 100;

        const int64_t oldCount = core.rawPositions.count();
        // Computed in double, so it cannot overflow: 1e9 particles with a multiplier of 3 come to
        // 3e9, above INT32_MAX, and are refused.
        if (static_cast<double>(oldCount) * (1.0 + perParticle) > INT32_MAX) return false;
        // A job's real count varies with its particles' seeds, hence the spare: 1000 sources at
        // 0.25 each reserve 350.
        const int32_t count = saturateToInt(static_cast<double>(sources) * perParticle + spare);
        // The clamp keeps the search from asking for more neighbours than there are particles.
        return found.setExactSize(std::clamp(core.cntmulIncNbrs, 0, static_cast<int32_t>(oldCount))) &&
               positions.reserveExact(count) &&
               (core.rawVelocities.empty() || velocities.reserveExact(count)) &&
               (core.rawSizes.empty() || sizes.reserveExact(count)) &&
               (core.rawScalars.empty() || scalars.reserveExact(count));
    }

    bool addAround(int64_t source) {
        // The seed comes from the particle's ID, or its index where it has none, so its draws do
        // not depend on which job handles it.
        const uint32_t seed =
            particleHash(static_cast<uint32_t>(source < core.rawIDs.count() ? core.rawIDs[source] : source));
        // The fraction is settled by the seed. With a multiplier of 2.25, `perParticle` is 1.25:
        // each source gets one new particle, and a second if its seed fraction is below 0.25.
        const float whole = std::trunc(perParticle);
        const int32_t count = static_cast<int32_t>(whole) + (perParticle - whole > seedFraction(seed));
        if (count == 0) return true;

        const Neighbors neighbors = found.span().first(
            tree.findNearest(core.rawPositions[source], found.data(), found.count(), ZorKDTree::anyDistance));
        // A lone neighbour gives no extent to fill. The source is skipped, which is not a failure.
        if (neighbors.size() < 2) return true;
        return core.cntmulIncMeth ? addInBall(source, neighbors, count, seed)
                                  : addInHull(source, neighbors, count, seed);
    }

    OrderedMerge::Result mergeThrough(OrderedMerge& merge, Job& job) {
        return merge.append(job, MergeShare{core.rawPositions, positions},
                            MergeShare{core.rawVelocities, velocities}, MergeShare{core.rawSizes, sizes},
                            MergeShare{core.rawScalars, scalars});
    }

private:
    /// Fills the ball that reaches the farthest neighbour.
    bool addInBall(int64_t source, Neighbors neighbors, int32_t count, uint32_t seed) {
        const float radiusSq = std::ranges::max(neighbors, {}, &ZorKDTree::PT::distSq).distSq;
        const float radius = std::sqrt(radiusSq);
        // With all neighbours at the source's own position the radius is 0, and the blend would
        // divide by it.
        const Traits traits = radiusSq > 0.0f ? blendTraits(neighbors, radiusSq) : traitsOf(source);
        for (int32_t i = 0; i < count; ++i)
            if (!add(core.rawPositions[source] + drawInUnitBall(seed) * radius, traits)) return false;
        return true;
    }

    /// Fills the neighbours' convex hull.
    bool addInHull(int64_t source, Neighbors neighbors, int32_t count, uint32_t seed) {
        // Offsets from the source keep their precision far from the origin.
        const Vector origin = core.rawPositions[source];
        for (int32_t i = 0; i < count; ++i) {
            Vector sum{};
            float total = 0.0f;
            for (const ZorKDTree::PT& neighbor : neighbors) {
                // Dividing by the sum of the weights makes the position a weighted mean of the
                // neighbours, which keeps it inside their hull.
                const auto weight = static_cast<float>(drawFraction(seed));
                sum += (core.rawPositions[neighbor.index] - origin) * weight;
                total += weight;
            }
            seed = nextSeed(seed);
            // Traits are copied whole from one neighbour picked by the seed, not blended as in the
            // ball.
            const int donor = neighbors[(seed >> 16) % neighbors.size()].index;
            if (!add(origin + sum / total, traitsOf(donor))) return false;
        }
        return true;
    }

    // An empty raw array yields zero, which `add` then does not store.
    Traits traitsOf(int64_t particle) const {
        const auto valueIn = [particle]<typename T>(const LargeArray<T>& raw) {
            return raw.empty() ? T{} : raw[particle];
        };
        return {valueIn(core.rawVelocities), valueIn(core.rawSizes), valueIn(core.rawScalars)};
    }

    /// The mean in which the source, which is among the neighbours, weighs most and the farthest nothing.
    Traits blendTraits(Neighbors neighbors, float radiusSq) const {
        Traits sum;
        float total = 0.0f;
        for (const ZorKDTree::PT& neighbor : neighbors) {
            // Squared distances 0, 1 and 4 give weights 1, 0.75 and 0. The source's own 1 keeps
            // the total above zero.
            const float weight = (radiusSq - neighbor.distSq) / radiusSq;
            const Traits traits = traitsOf(neighbor.index);
            sum.velocity += traits.velocity * weight;
            sum.size += traits.size * weight;
            sum.scalar += traits.scalar * weight;
            total += weight;
        }
        return {sum.velocity / total, sum.size / total, sum.scalar / total};
    }

    // Local arrays grow in step with the positions, except those whose raw array is empty; these
    // stay empty through the merge.
    bool add(const Vector& position, const Traits& traits) {
        return positions.append(position) &&
               (core.rawVelocities.empty() || velocities.append(traits.velocity)) &&
               (core.rawSizes.empty() || sizes.append(traits.size)) &&
               (core.rawScalars.empty() || scalars.append(traits.scalar));
    }

    ParticleShaderCommon& core;
    const ParticleTree& tree;
    const float perParticle;

    // Reused for each source, so a span of neighbours holds only until the next search.
    ZorArray<ZorKDTree::PT> found;
    ZorArray<Vector> positions;
    ZorArray<Vector> velocities;
    ZorArray<float> sizes;
    ZorArray<float> scalars;
};

/// The phases in which jobs have run out of memory.
struct Shortages {
    std::atomic<bool> adding = false;
    std::atomic<bool> gathering = false;
};

void multCountMT(Job& job, Multiplier& multiplier, OrderedMerge& merge, Shortages& shortages) {
    // The abort must come before the job leaves without merging, or the other jobs would wait for
    // its turn in the merge.
    const auto runOutOfMemory = [&] {
        shortages.adding = true;
        job.owner->requestAbort();
        return false;
    };
    const auto addAround = [&](int64_t source) { return multiplier.addAround(source) || runOutOfMemory(); };

    const bool added = (multiplier.reserve(job.length) || runOutOfMemory()) && walkJobRange(job, addAround);
    if (added && multiplier.mergeThrough(merge, job) == OrderedMerge::Result::outOfMemory)
        shortages.gathering = true;
}

} // namespace

int32_t ParticleShaderCommon::multiplyCount(float cntmul, RuxUtils::ProgressCallback* callback) {
    // A failed merge can leave one raw array empty while others still hold particles, so all of
    // them go together.
    const auto fail = [this](const char* complaint) {
        requestAbort();
        logMessage("%s", complaint);
        releaseRawParticles();
        return 0;
    };

    ParticleTree tree(rawPositions.data());
    // The count is tested before the cast to the int that the tree takes.
    if (rawPositions.count() > INT32_MAX || !tree.build(static_cast<int>(rawPositions.count()),
                                                        ZorKDTree::Mode::points, ZorKDTree::Threads::many))
        return fail("[ERROR] ParticleShaderCommon::multiplyCount out of memory\n");

    Shortages shortages;
    setupThreads(allThreads);
    splitRange(rawPositions.count());
    runEach(callback, [&](Job& job) {
        Multiplier multiplier(*this, tree, cntmul);
        multCountMT(job, multiplier, merge, shortages);
    });

    if (shortages.adding) return fail("ParticleShaderCommon::multCountMT out of memory during add\n");
    // The check in `reserve` uses the expected count; the seeds can push the real one higher, so
    // it is tested again before the cast.
    if (shortages.gathering || rawPositions.count() > INT32_MAX)
        return fail("ParticleShaderCommon::multCountMT out of memory during gather\n");
    return static_cast<int32_t>(rawPositions.count());
}

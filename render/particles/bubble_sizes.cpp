#include "render/particles/job_walk.h"
#include "render/particles/particle_core.h"

namespace {

using ZORUtils::Job;
using ZORUtils::ZorKDTree;

/// Holds each sphere once, in the leaf of its centre.
class PTree final : public ZorKDTree {
public:
    [[nodiscard]] bool buildOver(std::span<const SphereRecord> records) {
        spheres = records.data();
        return build(static_cast<int>(records.size()), Mode::boxes, Threads::many);
    }

    Box getBBox(int sphere) const override { return Box::around(spheres[sphere].position, 0.0f); }

    /// Hands `func` every leaf that may hold a centre in its region. The walk never stops early.
    template <typename Func>
    static void walk(const KDNode& node, Func& func) {
        const Box region = func.region();
        if (Box{maxEach(node.bounds.pmin, region.pmin), minEach(node.bounds.pmax, region.pmax)}.isEmpty())
            return;
        if (node.isLeaf()) return func.visitLeaf(node);
        if (region.pmin[node.axis] < node.split) walk(node.child(0), func);
        if (region.pmax[node.axis] >= node.split) walk(node.child(1), func);
    }

private:
    const SphereRecord* spheres = nullptr;
};

bool isEnclosed(SphereRecord& sphere) {
    return std::atomic_ref(sphere.enclosed).load(std::memory_order_relaxed) != 0;
}

void markEnclosed(SphereRecord& sphere) {
    std::atomic_ref(sphere.enclosed).store(1, std::memory_order_relaxed);
}

/// The radii that a sphere's walls ask for, each weighted by the squared radius of its wall.
struct WallSums {
    /// Until the spheres are lit, the sums lie in place of their light.
    static WallSums of(const SphereRecord& sphere) {
        return {sphere.lightState.light.r, sphere.lightState.light.g};
    }

    void addTo(SphereRecord& sphere) const {
        const RuxUtils::SpinLock::Scope guard(sphere.lock);
        sphere.lightState.light += Color(weight, weightedRadius, 0.0f);
    }

    float weight = 0.0f;
    float weightedRadius = 0.0f;
};

/// What the walk does around one sphere, the one being processed. A visitor of the leaves near it.
class PTreeFunc {
public:
    Box region() const { return Box::around(center, reach); }

protected:
    PTreeFunc(ZorArray<SphereRecord>& spheres, int index, float reachPerRadius)
        : spheres(spheres), index(index), center(spheres[index].position), radius(spheres[index].radius),
          reach(reachPerRadius * radius) {}

    /// Calls `visit(SphereRecord&, float distanceSq)` for the smaller spheres of the leaf whose centres are
    /// within reach. Of two equal spheres the later counts as the smaller, so each pair is met once.
    template <typename Visit>
    void forEachSmaller(const ZorKDTree::KDNode& leaf, Visit visit) const {
        for (const int otherIndex : leaf.objects()) {
            SphereRecord& other = spheres[otherIndex];
            const float distanceSq = lengthSqr(other.position - center);
            if (distanceSq > sqr(reach)) continue;
            if (other.radius < radius || (other.radius == radius && otherIndex > index))
                visit(other, distanceSq);
        }
    }

    ZorArray<SphereRecord>& spheres;
    const int index;
    const Vector center;
    const float radius;
    const float reach;
};

/// Marks the smaller spheres that lie wholly within this one.
class PTreeFuncMarkFullyEnclosed final : public PTreeFunc {
public:
    PTreeFuncMarkFullyEnclosed(ZorArray<SphereRecord>& spheres, int index)
        : PTreeFunc(spheres, index, 1.0f) {}

    void visitLeaf(const ZorKDTree::KDNode& leaf) const {
        forEachSmaller(leaf, [this](SphereRecord& other, float distanceSq) {
            if (std::sqrt(distanceSq) + other.radius <= radius) markEnclosed(other);
        });
    }
};

/// Two spheres meet in a circle. Each is drawn towards the radius at which it just touches that plane.
class PTreeFuncShrinkIntersecting final : public PTreeFunc {
public:
    PTreeFuncShrinkIntersecting(ZorArray<SphereRecord>& spheres, int index)
        : PTreeFunc(spheres, index, reachPerRadius) {}
    PTreeFuncShrinkIntersecting(const PTreeFuncShrinkIntersecting&) = delete;
    /// This sphere's own sums go in once, after the walk.
    ~PTreeFuncShrinkIntersecting() { own.addTo(spheres[index]); }

    void visitLeaf(const ZorKDTree::KDNode& leaf) {
        const float radiusSq = spheres[index].radiusSq;
        forEachSmaller(leaf, [&](SphereRecord& other, float distanceSq) {
            const float distance = std::sqrt(distanceSq);
            if (distance > radius + other.radius || other.radius + distance <= radius) return;
            const float cosine = (radiusSq + distanceSq - other.radiusSq) / (2.0f * radius * distance);
            const float toWall = std::max(radius * cosine, 0.0f);
            const float weight = std::max(1.0f - sqr(cosine), 0.0f) * radiusSq;
            own.weight += weight;
            own.weightedRadius += toWall * weight;
            WallSums{weight, (distance - toWall) * weight}.addTo(other);
        });
    }

private:
    static constexpr float reachPerRadius = 1.2f;

    WallSums own;
};

class OptimizeBubbleSizes final : public ZORUtils::ZorParallel {
public:
    enum class Pass : int32_t { markEnclosed = 0, shrinkIntersecting = 1 };

    explicit OptimizeBubbleSizes(ZorArray<SphereRecord>& spheres) : spheres(spheres) {}

    const char* getName() const override { return "OptimizeBubbleSizes"; }

    /// False when there is no memory for the tree.
    [[nodiscard]] bool runPass(Pass pass, RuxUtils::ProgressCallback* callback) {
        if (!tree.buildOver(spheres)) return false;
        splitRange(spheres.count());
        run(static_cast<int>(pass), callback);
        tree.clear();
        return true;
    }

    /// The spheres are dealt to the jobs in turn, which spreads the dense regions evenly.
    void doParallelJob(Job& job) override {
        const bool marks = Pass{job.argument} == Pass::markEnclosed;
        int64_t visited = 0;
        for (int64_t index = job.index; index < spheres.count(); index += jobCount()) {
            if (++visited % particlesPerAbortCheck == 0) {
                if (checkAbort()) return;
                if (job.index == 0)
                    progress.set(saturateToInt(double(marks ? index : spheres.count() + index)));
            }
            if (isEnclosed(spheres[index])) continue;
            if (marks)
                walkAround<PTreeFuncMarkFullyEnclosed>(static_cast<int>(index));
            else
                walkAround<PTreeFuncShrinkIntersecting>(static_cast<int>(index));
        }
    }

private:
    template <typename Func>
    void walkAround(int index) {
        Func func(spheres, index);
        PTree::walk(tree.root(), func);
    }

    ZorArray<SphereRecord>& spheres;
    PTree tree;
};

void removeEnclosed(ParticleShaderCommon& core) {
    for (int index = core.spheres.count() - 1; index >= 0; --index) {
        if (!isEnclosed(core.spheres[index])) continue;
        core.spheres.removeUnordered(index);
        if (!core.displacementOffsets.empty()) core.displacementOffsets.removeUnordered(index);
        if (!core.velocities.empty()) core.velocities.removeUnordered(index);
    }
}

/// A sphere counts as a wall of its own size. It starts to yield once the sum of all is nine times that, and
/// takes the mean that they ask for at twice as much.
void yieldToWalls(SphereRecord& sphere) {
    constexpr float crowdedWeight = 9.0f;

    const WallSums walls = WallSums::of(sphere);
    sphere.lightState = {};
    const float weight = walls.weight + sphere.radiusSq;
    const float threshold = crowdedWeight * sphere.radiusSq;
    if (!(weight > threshold)) return;

    const float target = (walls.weightedRadius + sphere.radiusSq * sphere.radius) / weight;
    const float radius = mix(sphere.radius, target, std::min(weight / threshold - 1.0f, 1.0f));
    sphere.radius = std::max(ParticleShaderCommon::leastSize, radius);
    sphere.radiusSq = sqr(sphere.radius);
}

} // namespace

void ParticleShaderCommon::optimizeSizes(RuxUtils::ProgressCallback* callback) {
    using Pass = OptimizeBubbleSizes::Pass;

    OptimizeBubbleSizes jobs(spheres);
    const double startCount = spheres.count();
    const auto completes = [&](Pass pass) {
        if (callback) callback->setTotal(saturateToInt(startCount + spheres.count()));
        if (jobs.runPass(pass, callback)) return !jobs.checkAbort();
        requestAbort();
        logMessage("ParticleShaderCommon::optimizeSizes %d out of memory\n", static_cast<int>(pass) + 1);
        return false;
    };

    if (!completes(Pass::markEnclosed)) return;
    removeEnclosed(*this);
    for (PRT& sphere : spheres) sphere.lightState = {};
    if (!completes(Pass::shrinkIntersecting)) return;
    for (PRT& sphere : spheres) yieldToWalls(sphere);
}

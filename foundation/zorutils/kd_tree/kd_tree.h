#pragma once

#include "foundation/ruxutils/math/transform.h"
#include "foundation/zorutils/array.h"
#include "foundation/zorutils/kd_tree/node_pool.h"

#include <atomic>
#include <bit>
#include <span>

namespace ZORUtils {

/// A spatial index over objects that only the derived class knows, by their indices. It is built once and
/// then queried from any number of threads; no query allocates.
class ZorKDTree {
public:
    using Box = RuxUtils::Box;
    using Transform = RuxUtils::Transform;
    using Vector = RuxUtils::Vector;

    /// What an object is to the build.
    enum class Mode {
        boxes,       ///< Its `getBBox`. It may lie in several leaves.
        points,      ///< Its `getCenter`.
        transformed, ///< The cube from -1 to 1 under its `getTransform`. It may lie in several leaves.
    };
    enum class Threads { one, many };
    enum class HitKind : int32_t { none = 0, front = 1, back = 2 };

    static constexpr int noObject = -1;
    /// A radius with which `findNearest` searches everywhere.
    static constexpr float anyDistance = 1e17f;
    /// What `reportProgress` counts up to, at most.
    static constexpr int fullProgress = 65536;

    /// The points origin + t * direction for t from `tmin` to `tmax`.
    struct Ray {
        Ray() = default;
        Ray(const Vector& origin, const Vector& direction, float tmin = 0.0f,
            float tmax = RuxUtils::largeFloat);

        Vector at(float t) const { return origin + direction * t; }
        float coneRadius(float t) const { return slope * t + radius0; }

        float tmin;
        /// A query lowers it to the nearest hit so far.
        float tmax;
        Vector origin;
        Vector direction;
        Vector inverseDirection;
        /// The cone of `traceCone`: its radius at the origin, and how that grows with t.
        float radius0 = 0.0f;
        float slope = 0.0f;
        /// 1 / |direction|^2.
        float invLenSq;
    };

    /// What a query tells `rejectHit` besides the distance.
    class HitDetail {
    public:
        explicit HitDetail(HitKind kind) : bits(static_cast<int32_t>(kind)) {}
        explicit HitDetail(float axisDistanceSq) : bits(std::bit_cast<int32_t>(axisDistanceSq)) {}
        /// In `traceRay`.
        HitKind kind() const { return static_cast<HitKind>(bits); }
        /// In `traceCone`: the squared distance of the object's centre from the cone's axis.
        float axisDistanceSq() const { return std::bit_cast<float>(bits); }

    private:
        int32_t bits;
    };

    /// Steers a query.
    class TraverseControl {
    public:
        virtual ~TraverseControl() = default;
        virtual void beginLeaf() {}
        /// True leaves the object untested.
        virtual bool skipObject(int /*object*/) { return false; }
        /// True discards the hit, and the query goes on.
        virtual bool rejectHit(int /*object*/, float /*t*/, HitDetail /*detail*/) { return false; }
    };

    /// Leaves out one object: the one just hit, when stepping along a ray.
    class Skip : public TraverseControl {
    public:
        explicit Skip(int index = noObject) : index(index) {}
        bool skipObject(int object) override { return object == index; }

        int index;
    };

    /// One result of `findNearest`.
    struct PT {
        int index;
        float distSq;
    };

    struct KDNode {
        static constexpr uint8_t planeAxis = 3;
        static constexpr uint8_t leafAxis = 255;
        /// A coordinate beyond every object.
        static constexpr float beyond = 1e20f;

        KDNode() = default;
        KDNode(const KDNode&) = delete;
        KDNode& operator=(const KDNode&) = delete;
        ~KDNode() { release(); }

        bool isLeaf() const { return axis == leafAxis; }
        /// A leaf's objects.
        std::span<int> objects() const { return {static_cast<int*>(link), static_cast<size_t>(count)}; }
        /// An inner node's child: 0 for the lower side, 1 for the upper.
        KDNode& child(int side) const;
        /// Makes this an empty leaf.
        void release();

        float split = 0.0f;
        int count = 0;
        /// A leaf's index list, or an inner node's two children, which lie side by side.
        void* link = nullptr;
        Box bounds = {Vector(beyond), Vector(-beyond)};
        uint8_t axis = leafAxis;
        bool childrenAreMB = false;
        bool ownsList = true;
    };

    /// A node that can also be split by a plane. Its second child lies on the side of the normal.
    struct MBNode : KDNode {
        Vector planePoint{};
        Vector planeNormal{};
    };

    ZorKDTree() = default;

    // A derived class overrides at least one of `getBBox` and `getCenter`, and what its queries need.
    virtual Box getBBox(int object) const;
    virtual Vector getCenter(int object) const;
    /// Not asked in points mode, where a query measures from the centres that the build took.
    virtual float distanceSq(int object, const Vector& point) const;
    virtual Transform getTransform(int object) const;
    /// On a hit, sets `ray.tmax` to its distance. `time` is the query's, passed on unchanged.
    virtual HitKind intersectObject(int object, Ray& ray, float time) const;
    /// The normal where `ray` hit the object, at `ray.tmax`.
    virtual Vector getNormal(int object, const Ray& ray) const;
    /// Called only on the thread that called `build`. True stops the build.
    virtual bool reportProgress(int progress);
    /// False when the object is no triangle.
    virtual bool getTriangle(int object, Vector (&corners)[3]) const;
    virtual ~ZorKDTree();

    /// Builds the tree over objects 0 to count - 1, leaving out those that are not finite. False, and an
    /// empty tree, when memory ran out. A build stopped by `reportProgress` succeeds with a coarser tree.
    [[nodiscard]] bool build(int count, Mode mode, Threads threads);
    void clear();

    bool isBuilt() const { return built; }
    bool wasAborted() const { return aborted; }
    const KDNode& root() const { return rootNode; }
    /// The box around all objects; empty when there are none.
    const Box& bounds() const { return rootNode.bounds; }

    /// The nearest accepted object that the ray hits, or `noObject`. `ray.tmax` becomes its distance.
    int traceRay(Ray& ray, TraverseControl* control = nullptr, float time = 0.0f,
                 HitKind* hitKind = nullptr) const;

    /// Whether the nearest surface above `point` is seen from its back.
    bool isInside(const Vector& point, float time = 0.0f) const;

    /// The nearest accepted object whose centre lies in the ray's cone, or `noObject`; `ray.tmax` becomes its
    /// distance. The control is offered each such object once, and may also be offered some outside
    /// (tmin, tmax]. It may lower `ray.tmax` on the way. Finds nothing in a tree of transformed objects.
    int traceCone(Ray& ray, TraverseControl* control = nullptr) const;

    /// Writes the up to `maxCount` nearest objects within `radius`, in no order, and returns their number.
    int findNearest(const Vector& point, PT* results, int maxCount, float radius,
                    TraverseControl* control = nullptr) const;

    /// The leaf whose region holds `point`. A point on a split belongs to the lower side.
    const KDNode& findLeaf(const Vector& point) const;

private:
    class Builder;
    class MTDivide;

    Mode buildMode = Mode::boxes;
    bool built = false;
    std::atomic<bool> aborted = false;
    MBNode rootNode;
    NodePool<KDNode> nodePool;
    NodePool<MBNode> mbNodePool;
    /// In points mode, the one index list of which every leaf has a slice.
    int* sharedList = nullptr;
    /// In points mode, the centre of each object in `sharedList`, in the same order: a leaf's points lie
    /// together, and a query measures their distances without asking the derived class.
    ZorArray<Vector> sharedCenters;
};

inline ZorKDTree::KDNode& ZorKDTree::KDNode::child(int side) const {
    return childrenAreMB ? static_cast<MBNode*>(link)[side] : static_cast<KDNode*>(link)[side];
}

} // namespace ZORUtils

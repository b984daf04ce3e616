/*
 * Times building a k-d tree over a million random points, and finding eight neighbours for each of
 * 100,000 queries, against nanoflann on the same data. `PointTree` and `CloudAdaptor` read the
 * points straight from `cloud`, which must outlive the trees. The rows merely store their
 * functions when constructed; the trees are made once these run.
 */
#include "bench/comparison.h"
#include "foundation/zorutils/kd_tree/kd_tree.h"
#include "tests/support/random.h"

#include <nanoflann.hpp>

using ZORUtils::ZorKDTree;

namespace {

constexpr int neighbours = 8;

const std::vector<Vector> cloud = test::Random(1).points(1'000'000);
const std::vector<Vector> queries = test::Random(2).points(100'000);

struct PointTree : ZorKDTree {
    // `build` can reach the overrides below from here, since the object already counts as a
    // `PointTree` in the body of its own constructor.
    PointTree() {
        benchmark::DoNotOptimize(build(static_cast<int>(cloud.size()), Mode::points, Threads::one));
    }
    Vector getCenter(int i) const override { return cloud[i]; }
    float distanceSq(int i, const Vector& point) const override { return lengthSqr(cloud[i] - point); }
};

struct CloudAdaptor {
    size_t kdtree_get_point_count() const { return cloud.size(); }
    float kdtree_get_pt(size_t i, size_t axis) const { return cloud[i][static_cast<int>(axis)]; }
    // False makes nanoflann work out the bounding box itself.
    bool kdtree_get_bbox(auto&) const { return false; }
} const adaptor;

using Yardstick =
    nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<float, CloudAdaptor>, CloudAdaptor, 3>;

const bench::Comparison building(
    "kd_build_vs_nanoflann", 1.5,
    [](benchmark::State& state) {
        // The tree's destruction is timed along with its building, as it is for the yardstick.
        for (auto _ : state) PointTree tree;
    },
    [](benchmark::State& state) {
        for (auto _ : state) benchmark::DoNotOptimize(Yardstick(3, adaptor).root_node);
    });

const bench::Comparison searching(
    "kd_nearest_vs_nanoflann", 1.5,
    [](benchmark::State& state) {
        // Built once, ahead of the loop, so that the row measures searches alone.
        static const PointTree tree;
        ZorKDTree::PT results[neighbours];
        for (auto _ : state)
            for (const Vector& query : queries)
                benchmark::DoNotOptimize(tree.findNearest(query, results, neighbours, 1e17f));
    },
    [](benchmark::State& state) {
        static const Yardstick tree(3, adaptor);
        uint32_t indices[neighbours];
        float distances[neighbours];
        for (auto _ : state)
            for (const Vector& query : queries) {
                const float point[3] = {query.x, query.y, query.z};
                benchmark::DoNotOptimize(tree.knnSearch(point, neighbours, indices, distances));
            }
    });

} // namespace

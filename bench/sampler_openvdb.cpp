/*
 * Samples an OpenVDB copy of the benchmark grid with OpenVDB's own box and quadratic samplers. The
 * tree is filled cell by cell on first use and then shared by both entry points, which differ only
 * in the sampler type they pass to sampleWith.
 */
#include "bench/sampler_rays.h"

#include <openvdb/openvdb.h>
#include <openvdb/tools/Interpolation.h>

namespace {

const openvdb::FloatTree& sampledTree() {
    static const openvdb::FloatTree tree = [] {
        openvdb::FloatTree filled;
        for (int64_t i = 0; i < bench::sampledResolution.cellCount(); ++i) {
            const Vec3i cell = bench::sampledResolution.cellAt(i);
            filled.setValue({cell.x, cell.y, cell.z}, bench::sampledField(cell.toVector()));
        }
        return filled;
    }();
    return tree;
}

template <typename Sampler>
void sampleWith(benchmark::State& state) {
    // The accessor remembers the nodes it last visited, which shortens lookups for points that lie
    // close together, as those along a ray do.
    const openvdb::tree::ValueAccessor<const openvdb::FloatTree> accessor(sampledTree());
    bench::sampleAlongRays(state, [&](const Vector& p) {
        return Sampler::sample(accessor, {p.x, p.y, p.z});
    });
}

} // namespace

void bench::sampleWithOpenVdbBox(benchmark::State& state) {
    sampleWith<openvdb::tools::BoxSampler>(state);
}

void bench::sampleWithOpenVdbQuadratic(benchmark::State& state) {
    sampleWith<openvdb::tools::QuadraticSampler>(state);
}

/*
 * Times the project's grid samplers against a hand-written trilinear loop and against OpenVDB's
 * samplers. Each contestant hands its sampling function to bench::sampleAlongRays, which feeds
 * them the same points. The grid's values come from one field, either set directly in memory or
 * written to a VDB file and loaded back.
 */
#include "bench/comparison.h"
#include "bench/sampler_rays.h"
#include "grid/samplers.h"
#include "tests/support/folders.h"
#include "tests/support/vdb_file.h"
#include "tests/support/vdb_library.h"

namespace {

const GridChannelProxy<float>& sampledGrid() {
    static const GridChannelProxy<float> grid = test::makeGrid(bench::sampledResolution, bench::sampledField);
    return grid;
}

/// The same values inside `gridimport_vdb`.
const GridChannelProxy<float>& libraryHeldGrid() {
    // Constructed before the grid and therefore destroyed after it, so the library object outlives
    // the grid that came from it.
    static const test::VdbLibrary library;
    static const GridChannelProxy<float> grid = [] {
        const std::string path = test::scratchPath("sampled.vdb");
        const test::VdbGrid::Block cells{Vec3i(0), bench::sampledResolution,
                                         test::scalars(bench::sampledField)};
        test::VdbFile{.grids = {{.name = "density", .blocks = {cells}}}}.write(path);
        ZorvaneFrameData frame;
        if (frame.loadFile(path.c_str(), "2,density;", 0.0, true, false) != ReadResult::ok)
            throw std::runtime_error("The sampled grid did not load.");
        return frame.channels[GridChannels::ChSmoke];
    }();
    return grid;
}

// With the getter as a template argument, each instantiation is a plain function of the state that
// the rows below can name.
template <SamplerKind kind, auto getGrid = sampledGrid>
void sampleThroughTable(benchmark::State& state) {
    const GridChannelProxy<float>& grid = getGrid();
    const GridSampler sampler = getGridSampler(kind);
    bench::sampleAlongRays(state, [&](const Vector& p) {
        float value;
        sampler(&grid, p, &value, 1, 1, 0, 0);
        return value;
    });
}

/// Inlined, for one channel of a known size, and without a test of any kind.
void bareTrilinear(benchmark::State& state) {
    constexpr int row = bench::sampledResolution.x, layer = row * bench::sampledResolution.y;
    const float* cells = sampledGrid().data->cells.data();
    bench::sampleAlongRays(state, [=](const Vector& p) {
        // The cast drops the fraction, which equals rounding down because no coordinate is
        // negative. The points lie between 1 and 125, so the upper neighbours at base + 1 stay
        // inside the grid.
        const Vec3i base{static_cast<int>(p.x), static_cast<int>(p.y), static_cast<int>(p.z)};
        const Vector f = p - base.toVector();
        // Cells run along x first, then y, then z. For p = (1.5, 2.25, 3) the base is (1, 2, 3)
        // and the index 1 + 2 * 128 + 3 * 16384 = 49409.
        const float* first = cells + base.x + base.y * row + base.z * layer;
        const auto inRow = [&](const float* c) { return mix(c[0], c[1], f.x); };
        const auto inLayer = [&](const float* c) { return mix(inRow(c), inRow(c + row), f.y); };
        return mix(inLayer(first), inLayer(first + layer), f.z);
    });
}

const bench::Comparison rows[] = {
    {"sample_trilinear_vs_loop", 2.0, sampleThroughTable<SamplerKind::trilinear>, bareTrilinear},
    {"sample_trilinear_vs_openvdb", 0.4, sampleThroughTable<SamplerKind::trilinear>,
     bench::sampleWithOpenVdbBox},
    {"sample_bspline_vs_openvdb", 0.2, sampleThroughTable<SamplerKind::bSpline>,
     bench::sampleWithOpenVdbQuadratic},
    {"sample_vdb_vs_openvdb", 1.5, sampleThroughTable<SamplerKind::trilinear, libraryHeldGrid>,
     bench::sampleWithOpenVdbBox},
};

} // namespace

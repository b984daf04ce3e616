/*
 * Samples grid channels at one point by the nearest, trilinear or quadratic B-spline rule. The
 * general route takes the resolution from a present channel, builds one stencil of cells and
 * weights from it, and applies that stencil to the selected channels, so those must share the
 * resolution. The trilinear samplers first try a shorter route for dense grids at interior points,
 * and fall back for borders, seams, VDB grids and weighted averages. Entries of `out` for
 * unselected channels stay as they were. A table holds the float samplers by kind and wrap mask;
 * the colour samplers are plain functions that clamp.
 */
#include "grid/samplers.h"

#include "grid/cell_strides.h"
#include "grid/sampler_axis.h"
#include "grid/trilinear_stencil.h"

#include <bit>
#include <utility>

namespace {

constexpr uint32_t clamped = 0;

// A stencil holds the cells and weights of one point, found once for all channels, and applies them to
// a grid.

class NearestStencil {
public:
    // Halves round up and the result is clamped: with 4 cells, 2.5 reads cell 3, and so does 9.
    NearestStencil(const Vec3i& res, const Vector& p, uint32_t /*wrapMask*/)
        : index(res.indexOf({SamplerAxis::nearest(p.x, res.x), SamplerAxis::nearest(p.y, res.y),
                             SamplerAxis::nearest(p.z, res.z)})) {}

    float apply(const GridChannelData<float>& grid) const { return grid.valueAt(index); }

private:
    int64_t index;
};

// The 27 weights are products of one weight per axis, so three cells and three weights for each
// axis describe the whole block.
class BSplineStencil {
public:
    BSplineStencil(const Vec3i& res, const Vector& p, uint32_t wrapMask)
        : res(res), x(SamplerAxis::quadratic(p.x, res.x, SamplerAxis::wraps(wrapMask, 0))),
          y(SamplerAxis::quadratic(p.y, res.y, SamplerAxis::wraps(wrapMask, 1))),
          z(SamplerAxis::quadratic(p.z, res.z, SamplerAxis::wraps(wrapMask, 2))) {}

    template <typename T>
    T apply(const GridChannelData<T>& grid) const {
        // The library sum takes only float grids, so this branch must not be compiled for colours,
        // which go straight to the dense read below.
        if constexpr (std::is_same_v<T, float>) {
            if (grid.isVdb && x.isInterior && y.isInterior && z.isInterior) return sumInLibrary(grid);
            // At a border or seam the cells repeat or jump, which a cube around one center cannot
            // express, so they are read one by one.
            if (grid.isVdb) return sum([&](int64_t index) { return grid.valueAt(index); });
        }
        return sum([&](int64_t index) { return grid.cells[index]; });
    }

private:
    template <typename Value>
    static auto along(const SamplerAxis::Quadratic& axis, Value value) {
        // At 5.25 on an interior axis the cells 4, 5 and 6 get the weights 0.03125, 0.6875 and
        // 0.28125, which add up to 1.
        return axis.weight[0] * value(axis.cell[0]) + axis.weight[1] * value(axis.cell[1]) +
               axis.weight[2] * value(axis.cell[2]);
    }

    template <typename Read>
    auto sum(Read read) const {
        // x is innermost because its cells are neighbours in memory. Repeated cells of weight 0
        // are still read, so they too must be valid indices.
        return along(z, [&](int32_t k) {
            return along(y, [&](int32_t j) {
                return along(x, [&](int32_t i) { return read(res.indexOf({i, j, k})); });
            });
        });
    }

    float sumInLibrary(const GridChannelData<float>& grid) const {
        const std::array<float, blockCellCount> weights = blockWeights(x.weight, y.weight, z.weight);
        // The middle tap is the center only on an interior axis; at the lower border, for
        // instance, the taps are 0, 1 and 1. Hence the test in `apply`.
        const Vec3i center{x.cell[1], y.cell[1], z.cell[1]};
        return SumVDBcube3x3(grid.vdbGrid, grid.vdbIndex, center.data(), weights.data(), 0.0f);
    }

    Vec3i res;
    SamplerAxis::Quadratic x, y, z;
};

/// Calls `visit(i)` for each set bit i below `count`.
template <typename Visit>
void forEachBit(uint32_t mask, int count, Visit visit) {
    // `mask & (mask - 1)` clears the lowest set bit. Bits come in rising order, so the first one
    // at or past `count` ends the loop: mask 0b10110 with count 4 visits 1 and 2.
    for (; mask != 0 && std::countr_zero(mask) < count; mask &= mask - 1) visit(std::countr_zero(mask));
}

// Looks at presence alone, not at the masks, so the channel found may be one that is not sampled.
template <typename T>
const GridChannelProxy<T>* findFirstPresent(const GridChannelProxy<T>* channels, int count) {
    for (int i = 0; i < count; ++i) {
        if (channels[i].present) return channels + i;
    }
    return nullptr;
}

/// The resolution of the list's first present channel; null when there is none, or it has no cells.
template <typename T>
const Vec3i* findResolution(const GridChannelProxy<T>* channels, int count) {
    const GridChannelProxy<T>* first = findFirstPresent(channels, count);
    // Cell 0 exists only if all three sizes are at least 1, which the axis functions require
    // before a stencil is built.
    return first && first->data->res.holds(Vec3i(0)) ? &first->data->res : nullptr;
}

// Flattened, because a ray calls this at every step.
template <typename Stencil, uint32_t wrapMask = clamped, typename T>
[[gnu::flatten]] void sampleAlike(const GridChannelProxy<T>* channels, const Vector& p, T* out, int count,
                                  uint32_t mask) {
    const Vec3i* res = findResolution(channels, count);
    if (!res) return;
    const Stencil stencil(*res, p, wrapMask);
    forEachBit(mask, count, [&](int i) {
        if (channels[i].present) out[i] = stencil.apply(*channels[i].data);
    });
}

void sampleNearest(const GridChannelProxy<float>* channels, const Vector& p, float* out, int count,
                   uint32_t sampleMask, uint32_t weightedMask, int) {
    // Unlike the others, this sampler takes its resolution from the first channel that it reads.
    uint32_t mask = sampleMask | weightedMask;
    // Channels, output, count and mask all shift by `first`, so that bit 0 still means the first
    // channel passed on. With mask 0b1110, count 4 and channel 1 absent, channel 2 is handed over
    // with mask 0b11 and count 2.
    for (; mask != 0 && std::countr_zero(mask) < count; mask &= mask - 1) {
        const int first = std::countr_zero(mask);
        if (channels[first].present)
            return sampleAlike<NearestStencil>(channels + first, p, out + first, count - first,
                                               mask >> first);
    }
}

// Kept out of line, so that the usual case below stays short.
template <uint32_t wrapMask>
[[gnu::noinline, gnu::flatten]] void
sampleTrilinearAnywhere(const GridChannelProxy<float>* channels, const Vector& p, float* out, int count,
                        uint32_t sampleMask, uint32_t weightedMask, int weightIndex) {
    constexpr float leastWeight = 0.000001f;
    const Vec3i* res = findResolution(channels, count);
    if (!res) return;
    TrilinearStencil stencil(*res, p, wrapMask);
    // Without a usable weight channel, the weighted channels are sampled like the plain ones.
    const bool weighs =
        weightedMask != 0 && weightIndex >= 0 && weightIndex < count && channels[weightIndex].present;
    // The plain channels must come first, because `weighBy` below overwrites the stencil's
    // weights. A channel in both masks ends up with its weighted value.
    forEachBit(weighs ? sampleMask : sampleMask | weightedMask, count, [&](int i) {
        if (channels[i].present) out[i] = stencil.apply(*channels[i].data);
    });
    if (!weighs) return;

    // Corner weights 0.5 and 0.5 with weight values 1 and 3 become 0.5 and 1.5, total 2. Channel
    // values 2 and 4 then average to 3.5 instead of 3.
    const float total = stencil.weighBy(*channels[weightIndex].data);
    forEachBit(weightedMask, count, [&](int i) {
        // Negated so that a NaN total also counts as no weight.
        if (!(total > leastWeight))
            out[i] = 0.0f;
        else if (channels[i].present)
            out[i] = stencil.apply(*channels[i].data) / total;
    });
}

/// The usual case, with the same values as the general one. False, possibly after writing some, unless the
/// point is in the interior and the grids are dense.
bool sampleDenseInterior(const GridChannelProxy<float>* channels, const Vector& p, float* out, int count,
                         uint32_t mask) {
    const GridChannelProxy<float>* first = findFirstPresent(channels, count);
    if (!first) return true;
    const InteriorCube cube(first->data->res, p);
    // A grid without cells has no interior either, so it leaves here before a read.
    if (!cube.isInside()) return false;
    const CubeValues weights = cube.weights();
    const int64_t origin = cube.origin();
    for (; mask != 0 && std::countr_zero(mask) < count; mask &= mask - 1) {
        const int i = std::countr_zero(mask);
        if (!channels[i].present) continue;
        // The caller then starts over with the general sampler, which overwrites what was written
        // so far.
        if (channels[i].data->isVdb) return false;
        out[i] = (weights * cube.read(channels[i].data->cells.data(), origin)).sum();
    }
    return true;
}

template <uint32_t wrapMask>
[[gnu::noinline, gnu::flatten]] void
sampleTrilinearMany(const GridChannelProxy<float>* channels, const Vector& p, float* out, int count,
                    uint32_t sampleMask, uint32_t weightedMask, int weightIndex) {
    // The dense route knows no weights, so it is tried only when the weighted mask is empty.
    if (weightedMask != 0 || !sampleDenseInterior(channels, p, out, count, sampleMask))
        sampleTrilinearAnywhere<wrapMask>(channels, p, out, count, sampleMask, weightedMask, weightIndex);
}

/// Channel 0 alone, and present: then it gives the resolution, and the count no longer matters.
template <uint32_t wrapMask>
[[gnu::noinline]] void sampleTrilinearFirst(const GridChannelProxy<float>* channels, const Vector& p,
                                            float* out) {
    sampleTrilinearAnywhere<wrapMask>(channels, p, out, 1, 1, 0, 0);
}

// The commonest call of all, one dense grid at a point in the interior, is kept short enough to save no
// register on the stack; the others go on to the general cases.
template <uint32_t wrapMask>
void sampleTrilinear(const GridChannelProxy<float>* channels, const Vector& p, float* out, int count,
                     uint32_t sampleMask, uint32_t weightedMask, int weightIndex) {
    constexpr uint32_t firstAlone = 1;
    if (weightedMask != 0 || sampleMask != firstAlone)
        return sampleTrilinearMany<wrapMask>(channels, p, out, count, sampleMask, weightedMask, weightIndex);
    // Only channel 0 is selected, so nothing is written when it is absent, even if others are
    // present.
    if (count <= 0 || !channels->present) return;
    const GridChannelData<float>& grid = *channels->data;
    // Tested before the cube is used, since the cube reads directly from `cells`.
    if (grid.isVdb) return sampleTrilinearFirst<wrapMask>(channels, p, out);
    const InteriorCube cube(grid.res, p);
    // With 4 cells on an axis, 2.9 is inside and uses cells 2 and 3, while 3.0 has no cell above
    // it and goes to the general sampler.
    if (!cube.isInside()) return sampleTrilinearFirst<wrapMask>(channels, p, out);
    *out = (cube.weights() * cube.read(grid.cells.data(), cube.origin())).sum();
}

template <uint32_t wrapMask>
void sampleBSpline(const GridChannelProxy<float>* channels, const Vector& p, float* out, int count,
                   uint32_t sampleMask, uint32_t weightedMask, int) {
    sampleAlike<BSplineStencil, wrapMask>(channels, p, out, count, sampleMask | weightedMask);
}

template <uint32_t... wrapMask>
constexpr auto makeSamplerTable(std::integer_sequence<uint32_t, wrapMask...>) {
    // The order of the three groups must follow the values of `SamplerKind`. The nearest sampler
    // has no wrap variants, so its pointer is repeated for each mask. Kind 1 with mask 5 is entry
    // 13, `sampleTrilinear<5>`.
    return std::array{(static_cast<void>(wrapMask), &sampleNearest)..., &sampleTrilinear<wrapMask>...,
                      &sampleBSpline<wrapMask>...};
}

} // namespace

// Built at compile time, so it can be used during the static initialisation of other files. A
// number of entries other than the declared size does not compile.
constinit const std::array<GridSampler, 3 * wrapMaskCount> GridSamplerTable =
    makeSamplerTable(std::make_integer_sequence<uint32_t, wrapMaskCount>());

void sampleGridTrilinear(const GridChannelProxy<float>* channels, const Vector& gridPoint, float* out,
                         int count, uint32_t sampleMask, uint32_t weightedMask, int weightIndex) {
    // The same function as entry 8 of the table, called without the indirection.
    sampleTrilinear<clamped>(channels, gridPoint, out, count, sampleMask, weightedMask, weightIndex);
}

void sampleColorTrilinear(const GridChannelProxy<Color>* channels, const Vector& gridPoint, Color* out,
                          int count, uint32_t maskA, uint32_t maskB) {
    // Colours have no dense interior shortcut: the stencil gathers the eight cells once for each
    // component.
    sampleAlike<TrilinearStencil>(channels, gridPoint, out, count, maskA | maskB);
}

void sampleColorBSpline(const GridChannelProxy<Color>* channels, const Vector& gridPoint, Color* out,
                        int count, uint32_t maskA, uint32_t maskB) {
    sampleAlike<BSplineStencil>(channels, gridPoint, out, count, maskA | maskB);
}

#include "grid/samplers.h"

#include "grid/sampler_axis.h"

#include <bit>
#include <utility>

namespace {

constexpr uint32_t clamped = 0;

constexpr bool wraps(uint32_t wrapMask, int axis) {
    return (wrapMask >> axis & 1) != 0;
}

// A stencil holds the cells and weights of one point, found once for all channels, and applies them to
// a grid.

class NearestStencil {
public:
    NearestStencil(const Vec3i& res, const Vector& p)
        : index(res.indexOf({SamplerAxis::nearest(p.x, res.x), SamplerAxis::nearest(p.y, res.y),
                             SamplerAxis::nearest(p.z, res.z)})) {}

    float apply(const GridChannelData<float>& grid) const { return grid.valueAt(index); }

private:
    int64_t index;
};

template <uint32_t wrapMask>
class TrilinearStencil {
public:
    TrilinearStencil(const Vec3i& res, const Vector& p) {
        const SamplerAxis::Linear x = SamplerAxis::linear(p.x, res.x, wraps(wrapMask, 0));
        const SamplerAxis::Linear y = SamplerAxis::linear(p.y, res.y, wraps(wrapMask, 1));
        const SamplerAxis::Linear z = SamplerAxis::linear(p.z, res.z, wraps(wrapMask, 2));
        base = {x.lower, y.lower, z.lower};
        origin = res.indexOf(base);
        stride[0] = x.upper - x.lower;
        stride[1] = int64_t{y.upper - y.lower} * res.x;
        stride[2] = int64_t{z.upper - z.lower} * res.x * res.y;

        const Vector upper{x.fraction, y.fraction, z.fraction};
        const Vector share[2] = {Vector(1.0f) - upper, upper};
#pragma GCC unroll 8
        for (int tap = 0; tap < 8; ++tap)
            weight[tap] = share[tap & 1].x * share[tap >> 1 & 1].y * share[tap >> 2].z;
    }

    template <typename T>
    T apply(const GridChannelData<T>& grid) const {
        if constexpr (std::is_same_v<T, float>) {
            // The library's cube cannot reach across a seam.
            if (grid.isVdb && crossesSeam()) return sum([&](int64_t index) { return grid.valueAt(index); });
            if (grid.isVdb) return SumVDBcube2x2(grid.vdbGrid, grid.vdbIndex, base.data(), weight);
        }
        return sum([&](int64_t index) { return grid.cells[index]; });
    }

    /// Multiplies each weight by the value of `grid` at its cell, and returns their new total.
    float weighBy(const GridChannelData<float>& grid) {
        float total = 0.0f;
#pragma GCC unroll 8
        for (int tap = 0; tap < 8; ++tap) total += weight[tap] *= grid.valueAt(indexOf(tap));
        return total;
    }

private:
    int64_t indexOf(int tap) const {
        return origin + (tap & 1 ? stride[0] : 0) + (tap & 2 ? stride[1] : 0) + (tap & 4 ? stride[2] : 0);
    }

    bool crossesSeam() const {
        return wrapMask != clamped && (stride[0] < 0 || stride[1] < 0 || stride[2] < 0);
    }

    template <typename Read>
    auto sum(Read read) const {
        const auto row = [&](int tap) {
            return weight[tap] * read(indexOf(tap)) + weight[tap + 1] * read(indexOf(tap + 1));
        };
        return (row(0) + row(2)) + (row(4) + row(6));
    }

    Vec3i base;
    int64_t origin;
    int64_t stride[3];
    float weight[8];
};

template <uint32_t wrapMask>
class BSplineStencil {
public:
    BSplineStencil(const Vec3i& res, const Vector& p)
        : res(res), x(SamplerAxis::quadratic(p.x, res.x, wraps(wrapMask, 0))),
          y(SamplerAxis::quadratic(p.y, res.y, wraps(wrapMask, 1))),
          z(SamplerAxis::quadratic(p.z, res.z, wraps(wrapMask, 2))) {}

    template <typename T>
    T apply(const GridChannelData<T>& grid) const {
        if constexpr (std::is_same_v<T, float>) {
            if (grid.isVdb && x.isInterior && y.isInterior && z.isInterior) return sumInLibrary(grid);
            if (grid.isVdb) return sum([&](int64_t index) { return grid.valueAt(index); });
        }
        return sum([&](int64_t index) { return grid.cells[index]; });
    }

private:
    template <typename Value>
    static auto along(const SamplerAxis::Quadratic& axis, Value value) {
        return axis.weight[0] * value(axis.cell[0]) + axis.weight[1] * value(axis.cell[1]) +
               axis.weight[2] * value(axis.cell[2]);
    }

    template <typename Read>
    auto sum(Read read) const {
        return along(z, [&](int32_t k) {
            return along(y, [&](int32_t j) {
                return along(x, [&](int32_t i) { return read(res.indexOf({i, j, k})); });
            });
        });
    }

    float sumInLibrary(const GridChannelData<float>& grid) const {
        float weights[27];
        for (int tap = 0; tap < 27; ++tap)
            weights[tap] = x.weight[tap % 3] * y.weight[tap / 3 % 3] * z.weight[tap / 9];
        const Vec3i centre{x.cell[1], y.cell[1], z.cell[1]};
        return SumVDBcube3x3(grid.vdbGrid, grid.vdbIndex, centre.data(), weights, 0.0f);
    }

    Vec3i res;
    SamplerAxis::Quadratic x, y, z;
};

/// Calls `visit(i)` for each set bit i below `count`.
template <typename Visit>
void forEachBit(uint32_t mask, int count, Visit visit) {
    for (; mask != 0 && std::countr_zero(mask) < count; mask &= mask - 1) visit(std::countr_zero(mask));
}

/// The resolution of the list's first present channel; null when there is none, or it has no cells.
template <typename T>
const Vec3i* findResolution(const GridChannelProxy<T>* channels, int count) {
    for (int i = 0; i < count; ++i) {
        if (!channels[i].present) continue;
        const Vec3i& res = channels[i].data->res;
        return res.x > 0 && res.y > 0 && res.z > 0 ? &res : nullptr;
    }
    return nullptr;
}

// Flattened, because a ray calls this at every step.
template <typename Stencil, typename T>
[[gnu::flatten]] void sampleAlike(const GridChannelProxy<T>* channels, const Vector& p, T* out, int count,
                                  uint32_t mask) {
    const Vec3i* res = findResolution(channels, count);
    if (!res) return;
    const Stencil stencil(*res, p);
    forEachBit(mask, count, [&](int i) {
        if (channels[i].present) out[i] = stencil.apply(*channels[i].data);
    });
}

void sampleNearest(const GridChannelProxy<float>* channels, const Vector& p, float* out, int count,
                   uint32_t sampleMask, uint32_t weightedMask, int) {
    // Unlike the others, this sampler takes its resolution from the first channel that it reads.
    uint32_t mask = sampleMask | weightedMask;
    for (; mask != 0 && std::countr_zero(mask) < count; mask &= mask - 1) {
        const int first = std::countr_zero(mask);
        if (channels[first].present)
            return sampleAlike<NearestStencil>(channels + first, p, out + first, count - first,
                                               mask >> first);
    }
}

template <uint32_t wrapMask>
void sampleWeighted(const GridChannelProxy<float>* channels, const Vector& p, float* out, int count,
                    uint32_t sampleMask, uint32_t weightedMask, int weightIndex) {
    constexpr float leastWeight = 0.000001f;
    const Vec3i* res = findResolution(channels, count);
    if (!res) return;
    TrilinearStencil<wrapMask> stencil(*res, p);
    forEachBit(sampleMask, count, [&](int i) {
        if (channels[i].present) out[i] = stencil.apply(*channels[i].data);
    });

    const float total = stencil.weighBy(*channels[weightIndex].data);
    forEachBit(weightedMask, count, [&](int i) {
        if (!(total > leastWeight))
            out[i] = 0.0f;
        else if (channels[i].present)
            out[i] = stencil.apply(*channels[i].data) / total;
    });
}

template <uint32_t wrapMask>
void sampleTrilinear(const GridChannelProxy<float>* channels, const Vector& p, float* out, int count,
                     uint32_t sampleMask, uint32_t weightedMask, int weightIndex) {
    if (weightedMask != 0 && weightIndex >= 0 && weightIndex < count && channels[weightIndex].present)
        return sampleWeighted<wrapMask>(channels, p, out, count, sampleMask, weightedMask, weightIndex);
    sampleAlike<TrilinearStencil<wrapMask>>(channels, p, out, count, sampleMask | weightedMask);
}

template <uint32_t wrapMask>
void sampleBSpline(const GridChannelProxy<float>* channels, const Vector& p, float* out, int count,
                   uint32_t sampleMask, uint32_t weightedMask, int) {
    sampleAlike<BSplineStencil<wrapMask>>(channels, p, out, count, sampleMask | weightedMask);
}

template <uint32_t... wrapMask>
constexpr auto makeSamplerTable(std::integer_sequence<uint32_t, wrapMask...>) {
    return std::array{(static_cast<void>(wrapMask), &sampleNearest)..., &sampleTrilinear<wrapMask>...,
                      &sampleBSpline<wrapMask>...};
}

} // namespace

constinit const std::array<GridSampler, 3 * wrapMaskCount> GridSamplerTable =
    makeSamplerTable(std::make_integer_sequence<uint32_t, wrapMaskCount>());

void sampleGridTrilinear(const GridChannelProxy<float>* channels, const Vector& gridPoint, float* out,
                         int count, uint32_t sampleMask, uint32_t weightedMask, int weightIndex) {
    sampleTrilinear<clamped>(channels, gridPoint, out, count, sampleMask, weightedMask, weightIndex);
}

void sampleColorTrilinear(const GridChannelProxy<Color>* channels, const Vector& gridPoint, Color* out,
                          int count, uint32_t maskA, uint32_t maskB) {
    sampleAlike<TrilinearStencil<clamped>>(channels, gridPoint, out, count, maskA | maskB);
}

void sampleColorBSpline(const GridChannelProxy<Color>* channels, const Vector& gridPoint, Color* out,
                        int count, uint32_t maskA, uint32_t maskB) {
    sampleAlike<BSplineStencil<clamped>>(channels, gridPoint, out, count, maskA | maskB);
}

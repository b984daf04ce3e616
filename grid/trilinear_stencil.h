#pragma once

#include "grid/channel_data.h"
#include "grid/sampler_axis.h"

#include <array>
#include <bit>
#include <emmintrin.h>

/// A number for each corner of a 2x2x2 cube of cells: x fastest, then y, in two layers along z.
struct CubeValues {
    __m128 lower;
    __m128 upper;

    /// The trilinear weights of the point that lies `fraction` (x, y, z, unused) into the cube.
    static CubeValues weightsAt(__m128 fraction) {
        const __m128 rest = _mm_sub_ps(_mm_set1_ps(1.0f), fraction);
        const __m128 xAndY = _mm_unpacklo_ps(rest, fraction);
        const __m128 inLayer = _mm_mul_ps(pick<0, 1, 0, 1>(xAndY), pick<2, 2, 3, 3>(xAndY));
        return {_mm_mul_ps(inLayer, pick<2, 2, 2, 2>(rest)), _mm_mul_ps(inLayer, pick<2, 2, 2, 2>(fraction))};
    }

    CubeValues operator*(const CubeValues& other) const {
        return {_mm_mul_ps(lower, other.lower), _mm_mul_ps(upper, other.upper)};
    }

    float sum() const {
        const __m128 four = _mm_add_ps(lower, upper);
        const __m128 two = _mm_add_ps(four, pick<2, 3, 2, 3>(four));
        return _mm_cvtss_f32(_mm_add_ss(two, pick<1, 1, 1, 1>(two)));
    }

    std::array<float, 8> toArray() const { return std::bit_cast<std::array<float, 8>>(*this); }

private:
    template <int a, int b, int c, int d>
    static __m128 pick(__m128 lanes) {
        return _mm_castsi128_ps(_mm_shuffle_epi32(_mm_castps_si128(lanes), _MM_SHUFFLE(d, c, b, a)));
    }
};

/// The cube around a point that lies in [0, n - 1) on every axis, where nothing is clamped or wrapped and
/// the cells come in pairs. Nearly all samples of a ray march are such.
class InteriorCube {
public:
    InteriorCube(const Vec3i& res, const Vector& p) : point(p), row(res.x), layer(row * res.y) {
        const __m128 coordinates = _mm_shuffle_ps(loadPair(&p.x), loadPair(&p.y), _MM_SHUFFLE(3, 1, 1, 0));
        const __m128i base = _mm_cvttps_epi32(coordinates);
        fraction = _mm_sub_ps(coordinates, _mm_cvtepi32_ps(base));
        // A coordinate that is too large, or NaN, converts to a negative base.
        const __m128i size = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&res)),
                                                _mm_cvtsi32_si128(res.z));
        const __m128i room = _mm_sub_epi32(_mm_sub_epi32(size, _mm_set1_epi32(2)), base);
        signs = _mm_movemask_ps(_mm_or_ps(fraction, _mm_castsi128_ps(_mm_or_si128(base, room))));
    }

    /// The other operations are only for a point that is inside.
    bool isInside() const { return (signs & 0b111) == 0; }

    CubeValues weights() const { return CubeValues::weightsAt(fraction); }

    /// The index of the lowest of the eight cells.
    int64_t origin() const {
        // Inside, each coordinate truncates to its cell as above, and to 64 bits at once.
        return static_cast<int64_t>(point.x) + static_cast<int64_t>(point.y) * row +
               static_cast<int64_t>(point.z) * layer;
    }

    CubeValues read(const float* cells, int64_t origin) const {
        const float* first = cells + origin;
        return {readLayer(first), readLayer(first + layer)};
    }

private:
    /// Two floats in the lower lanes, zeros in the upper ones.
    static __m128 loadPair(const float* first) {
        return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(first)));
    }

    __m128 readLayer(const float* first) const {
        return _mm_loadh_pi(loadPair(first), reinterpret_cast<const __m64*>(first + row));
    }

    const Vector& point;
    int64_t row;
    int64_t layer;
    __m128 fraction;
    int signs;
};

/// The trilinear cells and weights of any point, for grids of any kind.
class TrilinearStencil {
public:
    TrilinearStencil(const Vec3i& res, const Vector& p, uint32_t wrapMask) {
        const SamplerAxis::Linear x = SamplerAxis::linear(p.x, res.x, SamplerAxis::wraps(wrapMask, 0));
        const SamplerAxis::Linear y = SamplerAxis::linear(p.y, res.y, SamplerAxis::wraps(wrapMask, 1));
        const SamplerAxis::Linear z = SamplerAxis::linear(p.z, res.z, SamplerAxis::wraps(wrapMask, 2));
        base = {x.lower, y.lower, z.lower};
        origin = res.indexOf(base);
        alongX = x.upper - x.lower;
        alongY = int64_t{y.upper - y.lower} * res.x;
        alongZ = int64_t{z.upper - z.lower} * res.x * res.y;
        weights = CubeValues::weightsAt(_mm_setr_ps(x.fraction, y.fraction, z.fraction, 0.0f));
    }

    float apply(const GridChannelData<float>& grid) const {
        // The library's cube cannot reach across a seam.
        if (grid.isVdb && alongX >= 0 && alongY >= 0 && alongZ >= 0)
            return SumVDBcube2x2(grid.vdbGrid, grid.vdbIndex, base.data(), weights.toArray().data());
        return (weights * read(grid)).sum();
    }

    Color apply(const GridChannelData<Color>& grid) const {
        const auto sumOf = [&](float Color::*component) {
            return (weights * gather([&](int64_t index) { return grid.cells[index].*component; })).sum();
        };
        return {sumOf(&Color::r), sumOf(&Color::g), sumOf(&Color::b)};
    }

    /// Multiplies each weight by the value of `grid` at its cell, and returns their new total.
    float weighBy(const GridChannelData<float>& grid) {
        weights = weights * read(grid);
        return weights.sum();
    }

private:
    template <typename ValueAt>
    CubeValues gather(ValueAt valueAt) const {
        const auto layerFrom = [&](int64_t first) {
            return _mm_setr_ps(valueAt(first), valueAt(first + alongX), valueAt(first + alongY),
                               valueAt(first + alongX + alongY));
        };
        return {layerFrom(origin), layerFrom(origin + alongZ)};
    }

    CubeValues read(const GridChannelData<float>& grid) const {
        if (grid.isVdb) return gather([&](int64_t index) { return grid.valueAt(index); });
        return gather([&](int64_t index) { return grid.cells[index]; });
    }

    Vec3i base;
    int64_t origin;
    /// From the lower cell to the upper one: 0 at a clamped border, and negative across a seam.
    int64_t alongX, alongY, alongZ;
    CubeValues weights;
};

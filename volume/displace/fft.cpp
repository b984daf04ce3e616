/*
 * Transforms eight complex sequences at once, in place, by the radix-2 method. The entries are
 * first put in bit-reversed order, so that transforms of length 1 can be merged into length 2,
 * then 4, until one spans the data. A pass reads what the one before has written, so their order
 * is fixed.
 */
#include "volume/displace/fft.h"

#include "foundation/zorutils/vocabulary.h"

namespace {

void permuteByReversedBits(std::span<ComplexLanes> data) {
    // `reversed` counts along with `i`, but carries from the top bit downwards. With 8 entries it
    // runs 4, 2, 6, 1 and so on, so 1 swaps with 4 and 3 with 6. Swapping only when `i` is the
    // smaller keeps a pair from being swapped back.
    for (size_t i = 1, reversed = 0; i < data.size(); ++i) {
        size_t bit = data.size() / 2;
        for (; reversed & bit; bit /= 2) reversed ^= bit;
        reversed ^= bit;
        if (i < reversed) std::swap(data[i], data[reversed]);
    }
}

void butterfly(ComplexLanes& __restrict even, ComplexLanes& __restrict odd, float turnRe, float turnIm) {
    for (int lane = 0; lane < ComplexLanes::width; ++lane) {
        // The turned value is complete before `odd` is overwritten, and `odd` takes its difference
        // before `even` changes, because both results need the old values.
        const float re = turnRe * odd.re[lane] - turnIm * odd.im[lane];
        const float im = turnRe * odd.im[lane] + turnIm * odd.re[lane];
        odd.re[lane] = even.re[lane] - re;
        odd.im[lane] = even.im[lane] - im;
        even.re[lane] += re;
        even.im[lane] += im;
    }
}

/// Merges each pair of transforms of length `half` into one.
void mergeHalves(std::span<ComplexLanes> data, size_t half, FftDirection direction) {
    // One float below pi, as in the transforms that the looks of stored scenes were tuned with.
    constexpr float halfTurn = 3.1415925f;
    const float angle = static_cast<float>(direction) * halfTurn / static_cast<float>(half);
    const float cosine = std::cos(angle);
    const float sine = std::sin(angle);
    float turnRe = 1.0f;
    float turnIm = 0.0f;
    for (size_t k = 0; k < half; ++k) {
        for (size_t i = k; i < data.size(); i += 2 * half) butterfly(data[i], data[i + half], turnRe, turnIm);
        // The imaginary part below still needs the old real part.
        const float nextRe = turnRe * cosine - turnIm * sine;
        turnIm = turnIm * cosine + turnRe * sine;
        turnRe = nextRe;
    }
}

} // namespace

void fft(std::span<ComplexLanes> data, FftDirection direction) {
    permuteByReversedBits(data);
    for (size_t half = 1; half < data.size(); half *= 2) mergeHalves(data, half, direction);
    if (direction != FftDirection::forward) return;

    const float scale = 1.0f / static_cast<float>(data.size());
    for (ComplexLanes& entry : data) {
        for (float& re : entry.re) re *= scale;
        for (float& im : entry.im) im *= scale;
    }
}

/*
 * Filters a padded lattice through cosine transforms, working in place and one axis after the
 * other. A caller allocates first, then transforms forward, applies a filter and transforms back.
 * Each line is extended by its mirror image to twice its length for a complex FFT, of which only
 * the real parts are kept. Jobs take several lines at once, one per lane.
 */
#include "volume/displace/cos_spectrum.h"

#include "grid/cell_strides.h"
#include "volume/displace/radial_profile.h"

#include <bit>

namespace ZORUtils {

bool Spectrum::setShape(const Vec3i& gridRes) {
    constexpr int32_t tooLong = 1 << 30;
    res = gridRes;
    for (int axis = 0; axis < 3; ++axis) {
        // The limit keeps the rounded size at 2^30 at most, which fits an int32_t. A side of 100
        // becomes 128.
        if (res[axis] <= 0 || res[axis] >= tooLong) return false;
        sizes[axis] = static_cast<int32_t>(std::bit_ceil(static_cast<uint32_t>(res[axis])));
    }
    return true;
}

bool CosSpectrum::allocateLattice(const Vec3i& gridRes) {
    if (!setShape(gridRes)) return false;
    // The size of the line buffers depends on jobCount(), so the threads are set up first.
    setupThreads(allThreads);
    const int64_t longestLine = std::max({sizes.x, sizes.y, sizes.z});
    return lattice.recreate(latticeCellCount()) && lineBuffers.recreate(2 * longestLine * jobCount());
}

void CosSpectrum::runAxisPasses(FftDirection direction) {
    constexpr int width = ComplexLanes::width;
    const int64_t roomPerJob = lineBuffers.count() / jobCount();
    for (int axis = 0; axis < 3; ++axis) {
        splitRange(lattice.count() / sizes[axis]);
        runEach(nullptr, [&](Job& job) {
            const std::span mirrored(&lineBuffers[job.index * roomPerJob],
                                     2 * static_cast<size_t>(sizes[axis]));
            for (int64_t line = job.begin; line < job.end; line += width) {
                // The last batch of a job may be short; its spare lanes stay zero.
                const auto lineCount = static_cast<int>(std::min<int64_t>(width, job.end - line));
                transformLines(axis, line, lineCount, direction, mirrored);
            }
        });
    }
}

void CosSpectrum::transformLines(int axis, int64_t firstLine, int lineCount, FftDirection direction,
                                 std::span<ComplexLanes> mirrored) {
    const int64_t size = sizes[axis];
    const int64_t stride = strideOf(sizes, axis);
    std::array<float*, ComplexLanes::width> lines;
    for (int lane = 0; lane < lineCount; ++lane)
        lines[lane] = &lattice[lineStartOf(sizes, axis, firstLine + lane)];

    // Values are mirrored about -1/2, frequencies about 0.
    const int64_t mirrorSum = direction == FftDirection::forward ? 2 * size - 1 : 2 * size;
    // In the inverse direction nothing else fills this entry: with a size of 4, entries 1 to 3
    // mirror to 7 to 5. Going forward, 0 to 3 mirror to 7 to 4 and overwrite it.
    mirrored[size] = {};
    for (int64_t i = 0; i < size; ++i) {
        ComplexLanes entry{};
        for (int lane = 0; lane < lineCount; ++lane) entry.re[lane] = lines[lane][i * stride];
        mirrored[i] = entry;
        // Inverse entry 0 would mirror to one past the end.
        if (mirrorSum - i < 2 * size) mirrored[mirrorSum - i] = entry;
    }
    fft(mirrored, direction);
    for (int64_t i = 0; i < size; ++i) {
        for (int lane = 0; lane < lineCount; ++lane) lines[lane][i * stride] = mirrored[i].re[lane];
    }
}

template <typename Gain>
void CosSpectrum::filter(Gain gain) {
    // Wave k on an axis of size n is k/(2n) cycles per cell: 64 of 128 is 0.25.
    const Vector frequencyStep = divEach(Vector(0.5f), sizes.toVector());
    splitRange(lattice.count());
    runEach(nullptr, [&](Job& job) {
        forEachCell(sizes, job.begin, job.end, [&](int64_t index, const Vec3i& wave) {
            lattice[index] *= gain(lengthSqr(mulEach(wave.toVector(), frequencyStep)));
        });
    });
}

void CosSpectrum::applyLorentzian(float width) {
    // The gain is 1 at frequency 0 and a half at this corner, about 0.04 cycles per cell for a
    // width of 4. The width must be above 0, since an infinite corner makes the gain NaN.
    const float cornerSqr = sqr(1.0f / (2.0f * pi * width));
    filter([cornerSqr](float frequencySqr) { return cornerSqr / (frequencySqr + cornerSqr); });
}

void CosSpectrum::applyRadialProfile() {
    filter([](float frequencySqr) { return radialProfile(std::sqrt(frequencySqr)); });
}

} // namespace ZORUtils

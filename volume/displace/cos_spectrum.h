#pragma once

#include "foundation/zorutils/parallel.h"
#include "grid/cell_range.h"
#include "volume/displace/fft.h"

namespace ZORUtils {

/// Filters a grid in the frequency domain, at a cost that does not depend on the filter's width.
///
/// The grid is padded with zeros to a lattice of powers of two. The two transforms mirror a line about points
/// half a cell apart, so a round trip averages each value with the one before it on every axis. The look of
/// displaced surfaces depends on that.
class CosSpectrum final : public ZorParallel {
public:
    /// Comes first. False when memory runs out, or for a grid without cells.
    [[nodiscard]] bool allocateLattice(const Vec3i& gridRes);

    /// Takes the grid's values from `valueAt(int64_t cell)`.
    template <typename ValueAt>
    void forwardTransform3D(ValueAt valueAt) {
        std::ranges::fill(lattice, 0.0f);
        forEachGridCell([&](int64_t cell, float& value) { value = valueAt(cell); });
        runAxisPasses(FftDirection::forward);
    }

    /// Hands the grid's values to `store(int64_t cell, float value)`.
    template <typename Store>
    void inverseTransform3D(Store store) {
        runAxisPasses(FftDirection::inverse);
        forEachGridCell(store);
    }

    /// A low pass with long tails, which spreads a value over about `width` cells.
    void applyLorentzian(float width);
    /// A narrow low pass that removes everything from half a cycle per cell upwards.
    void applyRadialProfile();

    const char* getName() const override { return "CosSpectrum<N>"; }

private:
    template <typename Visit>
    void forEachGridCell(Visit visit) {
        forEachCell(res, 0, res.cellCount(),
                    [&](int64_t index, const Vec3i& cell) { visit(index, lattice[sizes.indexOf(cell)]); });
    }

    /// Multiplies each value by `gain` of its squared frequency, in cycles per cell.
    template <typename Gain>
    void filter(Gain gain);
    void runAxisPasses(FftDirection direction);
    void transformLines(int axis, int64_t firstLine, int lineCount, FftDirection direction,
                        std::span<ComplexLanes> mirrored);

    Vec3i res{};
    Vec3i sizes{};
    LargeArray<float> lattice;
    /// For each job, room for the longest line and its mirror image.
    LargeArray<ComplexLanes> lineBuffers;
};

} // namespace ZORUtils

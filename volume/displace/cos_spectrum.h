#pragma once

#include "foundation/zorutils/parallel.h"
#include "grid/cell_range.h"
#include "volume/displace/fft.h"

namespace ZORUtils {

/// A grid padded with zeros to a lattice whose sides are powers of two, on which a transform works. The
/// lattice's cells are reached through the operations that a kind of spectrum gives.
class Spectrum : public ZorParallel {
public:
    /// Comes first. False when memory runs out, or for a grid without cells.
    [[nodiscard]] virtual bool allocateLattice(const Vec3i& gridRes) = 0;
    /// By the lattice's own index: x fastest, over `sizes`.
    virtual float getValue(int64_t index) const = 0;
    virtual void setValue(int64_t index, float value) = 0;

    void doParallelJob(Job&) override {}
    const char* getName() const override { return "Spectrum<N>"; }

protected:
    /// Takes the shape of the lattice from the grid's. False when an axis has no cells, or too many.
    [[nodiscard]] bool setShape(const Vec3i& gridRes);
    int64_t latticeCellCount() const { return sizes.cellCount(); }
    /// Calls `visit(int64_t cell, int64_t latticeIndex)` for each cell of the grid.
    template <typename Visit>
    void forEachGridCell(Visit visit) const {
        forEachCell(res, 0, res.cellCount(),
                    [&](int64_t index, const Vec3i& cell) { visit(index, sizes.indexOf(cell)); });
    }

    Vec3i res{};
    Vec3i sizes{};
};

/// Filters a grid in the frequency domain, at a cost that does not depend on the filter's width.
///
/// The two transforms mirror a line about points half a cell apart, so a round trip averages each value with
/// the one before it on every axis. The look of displaced surfaces depends on that.
class CosSpectrum final : public Spectrum {
public:
    [[nodiscard]] bool allocateLattice(const Vec3i& gridRes) override;
    float getValue(int64_t index) const override { return lattice[index]; }
    void setValue(int64_t index, float value) override { lattice[index] = value; }

    /// Takes the grid's values from `valueAt(int64_t cell)`.
    template <typename ValueAt>
    void forwardTransform3D(ValueAt valueAt) {
        std::ranges::fill(lattice, 0.0f);
        forEachGridCell([&](int64_t cell, int64_t index) { setValue(index, valueAt(cell)); });
        runAxisPasses(FftDirection::forward);
    }

    /// Hands the grid's values to `store(int64_t cell, float value)`.
    template <typename Store>
    void inverseTransform3D(Store store) {
        runAxisPasses(FftDirection::inverse);
        forEachGridCell([&](int64_t cell, int64_t index) { store(cell, getValue(index)); });
    }

    /// A low pass with long tails, which spreads a value over about `width` cells.
    void applyLorentzian(float width);
    /// A narrow low pass that removes everything from half a cycle per cell upwards.
    void applyRadialProfile();

    const char* getName() const override { return "CosSpectrum<N>"; }

private:
    /// Multiplies each value by `gain` of its squared frequency, in cycles per cell.
    template <typename Gain>
    void filter(Gain gain);
    void runAxisPasses(FftDirection direction);
    void transformLines(int axis, int64_t firstLine, int lineCount, FftDirection direction,
                        std::span<ComplexLanes> mirrored);

    LargeArray<float> lattice;
    /// For each job, room for the longest line and its mirror image.
    LargeArray<ComplexLanes> lineBuffers;
};

} // namespace ZORUtils

#pragma once

#include "volume/lighting/light_medium.h"
#include "volume/lighting/light_transport.h"

/// A cell of the reduced grid that emits.
struct LightSource {
    Vec3i cell;
    Color color;
};

/// Carries the light of one source after another through a medium. One thread uses it.
///
/// Light leaves a source in six square pyramids, one around each axis direction. A pyramid is walked in
/// lines parallel to its axis, from the middle outwards, and each cell interpolates the ray's value from
/// the plane before it. The cost follows the cells that are lit, not the size of the grid.
template <typename Variant>
class LightPropagator {
public:
    /// The medium needs its runs. All three arguments must outlive the propagator.
    LightPropagator(const LightMedium& medium, const Variant& variant, const VolumeShaderParams& params)
        : medium(medium), variant(variant), params(params) {}

    /// Comes first. False when memory runs out.
    [[nodiscard]] bool allocate();

    /// Adds to `map`, which has the medium's cells. The source's own cell and empty cells get no light.
    void propagateCellLight(const LightSource& source, std::span<Color> map);

private:
    class Pyramid;

    struct Line {
        /// The line goes on for this many cells however faint it is, because one nearer to the source was
        /// still alight that far.
        int32_t reach;
        /// How many of its cells in `work` have been walked.
        int32_t length;
    };

    const LightMedium& medium;
    const Variant& variant;
    const VolumeShaderParams& params;
    /// The ray's value at each cell, with the pyramid's axis running fastest. All markers between pyramids.
    LargeArray<float> work;
    /// By their transverse coordinates. All zero between pyramids.
    ZeroedArray<Line, int64_t> lines;
};

extern template class LightPropagator<TransmittanceVariant>;
extern template class LightPropagator<OpacityVariant>;

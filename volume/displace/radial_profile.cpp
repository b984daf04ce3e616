/*
 * Reads a filter gain from a table of 257 rows, interpolating linearly between two of them. The
 * table is computed at compile time from a few knots, joined by cubic pieces whose slopes depend
 * on the neighbouring knots. Calls therefore only read constant data.
 */
#include "volume/displace/radial_profile.h"

#include "foundation/zorutils/vocabulary.h"

#include <array>

namespace {

constexpr int lastRow = 256;
constexpr float rowsPerCycle = 512.0f;

struct Knot {
    int row;
    double gain;
};

// The rows must rise strictly, because slopes are divided by their distance, and must run from 0
// to `lastRow` to cover the table.
constexpr Knot knots[] = {{0, 1.0},           {1, 0.999681},    {8, 0.985384},      {16, 0.950496},
                          {32, 0.842418},     {64, 0.563111},   {96, 0.305376},     {128, 0.127709},
                          {160, 0.034570},    {192, 0.0018431}, {215, -0.00204823}, {240, -0.00057371},
                          {255, -0.00000456}, {lastRow, 0.0}};

/// A weighted harmonic mean of the slopes on either side, which keeps the curve monotone between knots.
constexpr double slopeAt(size_t knot) {
    if (knot == 0 || knot + 1 == std::size(knots)) return 0.0;
    const double widthBefore = knots[knot].row - knots[knot - 1].row;
    const double widthAfter = knots[knot + 1].row - knots[knot].row;
    const double before = (knots[knot].gain - knots[knot - 1].gain) / widthBefore;
    const double after = (knots[knot + 1].gain - knots[knot].gain) / widthAfter;
    // A flat side or a turning point gets a level tangent, as at row 215, the lowest knot. This
    // also keeps zero slopes out of the divisions below.
    if (before * after <= 0.0) return 0.0;
    // The gentler slope dominates: at row 1 the sides have -0.000319 and about -0.00204, which
    // gives about -0.00047.
    return 3.0 * (widthBefore + widthAfter) /
           ((2.0 * widthAfter + widthBefore) / before + (widthAfter + 2.0 * widthBefore) / after);
}

/// The cubic Hermite curve through the knots. The last row stays 0.
constexpr std::array<float, lastRow + 1> table = [] {
    std::array<float, lastRow + 1> rows{};
    for (size_t knot = 0; knot + 1 < std::size(knots); ++knot) {
        const Knot& from = knots[knot];
        const Knot& to = knots[knot + 1];
        const double width = to.row - from.row;
        for (int row = from.row; row < to.row; ++row) {
            const double t = (row - from.row) / width;
            const double level = from.gain + (to.gain - from.gain) * t * t * (3.0 - 2.0 * t);
            // This term is 0 at both ends of the piece, so it sets the slopes there without moving
            // the knots.
            const double bend = width * t * (1.0 - t) * ((1.0 - t) * slopeAt(knot) - t * slopeAt(knot + 1));
            rows[row] = static_cast<float>(level + bend);
        }
    }
    return rows;
}();

} // namespace

float radialProfile(float frequency) {
    const float position = frequency * rowsPerCycle;
    // Row 255 is the last to start an interpolation, with row 256 as its partner. A frequency of
    // 0.0625 gives position 32, and so 0.842418.
    if (position >= lastRow) return 0.0f;
    const int row = static_cast<int>(position);
    return mix(table[row], table[row + 1], position - static_cast<float>(row));
}

#pragma once

#include "foundation/zorutils/vocabulary.h"

#include <array>

/// One of the six directions along the grid's axes.
struct AxisDirection {
    int main;
    /// +1 or -1.
    int step;
    /// The two transverse axes.
    int t1, t2;
};

inline constexpr std::array<AxisDirection, 6> axisDirections = {
    {{0, -1, 1, 2}, {1, -1, 0, 2}, {2, -1, 0, 1}, {0, +1, 1, 2}, {1, +1, 0, 2}, {2, +1, 0, 1}}};

/// The cells from `min` to `max`, both included. It starts empty.
struct CellBox {
    Vec3i min{INT32_MAX};
    Vec3i max{INT32_MIN};

    bool isEmpty() const { return min.x > max.x; }
    bool spans(int axis, int coordinate) const { return coordinate >= min[axis] && coordinate <= max[axis]; }
    /// The coordinate of the last plane in the direction of travel.
    int farFace(const AxisDirection& direction) const {
        return (direction.step > 0 ? max : min)[direction.main];
    }
    void include(const Vec3i& cell) {
        min = minEach(min, cell);
        max = maxEach(max, cell);
    }
};

/// What light that travels in one direction may skip from a cell on. A cell is empty when neither it nor any
/// of its 26 neighbours absorbs.
struct RunWord {
    static constexpr int longestRun = 0x0fff;
    /// The stop bits of the four quadrants lie above the run, the first one's lowest.
    static constexpr uint16_t firstStopBit = 0x1000;
    static constexpr uint16_t allStopBits = 0xf000;

    /// A quadrant is named by the signs of its offsets along t1 and t2.
    static constexpr uint16_t stopBit(int sign1, int sign2) {
        return static_cast<uint16_t>(firstStopBit << ((sign1 < 0 ? 1 : 0) + (sign2 < 0 ? 2 : 0)));
    }

    /// How many empty cells follow one another from this one on; 0 outside a run.
    int run() const { return bits & longestRun; }
    /// Whether all is empty in the cone that opens from here into the quadrant of `stopBit`.
    bool stops(uint16_t stopBit) const { return (bits & stopBit) != 0; }

    uint16_t bits;
};

/// The smoke that a fire's light crosses, on a reduced grid.
struct LightMedium {
    Vec3i res{};
    /// The logarithm of the transmittance along a cell's edge; 0 where the smoke is too thin to matter.
    ZeroedArray<float, int64_t> extinction;
    /// Holds every cell that absorbs.
    CellBox box;
    /// For each of `axisDirections`, a word for each cell. They are 0 outside the box.
    std::array<ZeroedArray<RunWord, int64_t>, axisDirections.size()> runs;

    /// Clears the cells that are no more opaque than `skipOpacity`, multiplies the extinction of the others
    /// by `cellEdge`, and puts the box around them.
    void findAbsorbers(float skipOpacity, float cellEdge);
    /// Fills `runs`, for a box that is not empty. False when memory runs out.
    [[nodiscard]] bool findEmptyRuns(int threads);
};

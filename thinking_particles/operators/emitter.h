#pragma once

#include "thinking_particles/operators/birth_parameters.h"
#include "thinking_particles/operators/operator_random.h"
#include "thinking_particles/operators/simulator_grid.h"

/// Finds the places where particles may be born in one step. It is serial, for the order of its draws: one
/// for each place that it tests, and three more for each cell that passes.
class Emitter {
public:
    /// Each place's chance is scaled by `probabilityFactor`. World positions are added to `candidates`,
    /// which starts again empty whenever it cannot grow.
    Emitter(const SimulatorGrid& grid, CombineMode combine, float probabilityFactor, OperatorRandom& random,
            ZorArray<Vector>& candidates)
        : grid(grid), combine(combine), probabilityFactor(probabilityFactor), random(random),
          candidates(candidates) {}

    /// Takes in the curves that are switched on, have points, and whose channels the frame has. False when
    /// memory runs out.
    [[nodiscard]] bool tabulateCurves(const IParamBlock2& block, Ticks time);

    /// Tests one place in the world, inside the grid or not.
    void emitAt(const Vector& position);
    /// Tests every cell; a candidate lies anywhere in its cell.
    void emitInCells();

private:
    /// A curve, sampled evenly from its leftmost point to its rightmost.
    struct CurveTable {
        static constexpr int size = 1024;

        [[nodiscard]] bool tabulate(const IParamBlock2& block, const BirthCurve& curve, Ticks time);
        float lookUp(float value) const;

        GridChannels::Enum channel;
        float xMin;
        float xRange;
        std::array<float, size> entries;
    };

    /// A run of cells along x, taken together so that the samples of one need not wait for the last.
    static constexpr int runLength = 256;
    using RunChances = std::array<float, runLength>;

    static float combined(CombineMode mode, float chance, float own);
    float chanceAt(const Vector& g) const;
    /// The chances of the `count` cells from `first` on along x.
    void chancesAlong(const Vec3i& first, int count, RunChances& chances) const;
    bool passes(float chance) { return random.draw() <= chance; }
    Vector jitter(const Vector& cell);
    void addCandidate(const Vector& g);

    const SimulatorGrid& grid;
    const CombineMode combine;
    const float probabilityFactor;
    OperatorRandom& random;
    ZorArray<Vector>& candidates;
    std::array<CurveTable, birthCurves.size()> tables;
    size_t tableCount = 0;
};

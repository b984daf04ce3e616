#include "cache/process/grid_blend.h"

#include "foundation/zorutils/new_array.h"
#include "grid/cell_range.h"
#include "grid/cell_strides.h"

#include <optional>

namespace {

/// The cell that `p` truncates to, if the source has it.
std::optional<Vec3i> findCell(const BlendSource& source, const Vector& p) {
    const Vec3i cell{toIntOrLowest(p.x), toIntOrLowest(p.y), toIntOrLowest(p.z)};
    return source.holds(cell) ? std::optional(cell) : std::nullopt;
}

/// Forward differences; 0 along an axis on which `cell` is the last.
Vector gradientAt(const GridChannelData<float>& grid, const Vec3i& cell) {
    const int64_t index = grid.res.indexOf(cell);
    const float value = grid.valueAt(index);
    Vector gradient{};
    for (int axis = 0; axis < 3; ++axis) {
        if (cell[axis] < grid.res[axis] - 1)
            gradient[axis] = grid.valueAt(index + strideOf(grid.res, axis)) - value;
    }
    return gradient;
}

/// A damped Newton step of at most one cell, to be subtracted.
Vector newtonStep(const Vector& gradient, float error) {
    constexpr double damping = 0.7;
    const Vector step = gradient * static_cast<float>(error / lengthSqr(gradient) * damping);
    return lengthSqr(step) > 1.0f ? normalize(step) : step;
}

/// The point of `source` whose value comes closest to `target`. The search starts half a frame upstream
/// of `cell`, and crosses flat regions against the flow; when it finds only those it gives `cell`.
Vector findMatch(const BlendSource& source, int channel, const Vec3i& cell, float target) {
    constexpr int mostRounds = 20;
    constexpr float leastGradientSqr = 1e-4f;
    const Vector start = cell.toVector();
    const Vector upstream = -source.vectorAt(GridChannels::ChVelX, cell) * source.frame.frameTimeStep;

    Vector p = start + 0.5f * upstream;
    Vector best = p;
    float leastError = FLT_MAX;
    for (int round = 0; round < mostRounds; ++round) {
        const float error = source.sample(channel, p) - target;
        if (!(std::abs(error) >= leastError)) best = p;
        leastError = std::min(leastError, std::abs(error));

        const std::optional<Vec3i> reached = findCell(source, p);
        if (!reached) break;
        const Vector gradient = gradientAt(source.grid(channel), *reached);
        if (lengthSqr(gradient) >= leastGradientSqr)
            p -= newtonStep(gradient, error);
        else if (lengthSqr(p - start) >= lengthSqr(upstream))
            return start;
        else
            p += normalize(upstream);
    }
    return best;
}

bool findMatches(const Blend& blend, int channel, Vector*& matches) {
    const Vec3i res = blend.result.resolution;
    if (!newArray(matches, static_cast<size_t>(res.cellCount()))) return false;
    forEachCellInParallel("MTCalcBlendSource", res, [&](int64_t index, const Vec3i& cell) {
        const float target = blend.b.valueAt(channel, cell - blend.b.offset);
        matches[index] = findMatch(blend.a, channel, cell - blend.a.offset, target);
    });
    return true;
}

} // namespace

bool blendGridsByVelocity(const Blend& blend, std::span<Vector*, GridChannels::storedCount> matches) {
    for (int channel = 0; channel < GridChannels::storedCount; ++channel) {
        if (blend.takesPart(channel) && !matches[channel] && !findMatches(blend, channel, matches[channel]))
            return false;
    }
    forEachCellInParallel("MTInterpUsingVelocity", blend.result.resolution,
                          [&](int64_t index, const Vec3i& cell) {
                              const Vector start = (cell - blend.a.offset).toVector();
                              blend.forEachChannel([&](int channel) {
                                  blend.resultCells(channel)[index] =
                                      blend.a.sample(channel, mix(start, matches[channel][index], blend.t));
                              });
                          });
    return true;
}

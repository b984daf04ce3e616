/*
 * Turns sampled grid channels into world positions for births. tabulateCurves has to run first: it
 * converts the usable curves into tables, which emitAt and emitInCells look up and combine into
 * one chance per place. Each chance is tested against a draw from the shared generator, so the
 * order of places and draws decides which particles a seed gives.
 */
#include "thinking_particles/operators/emitter.h"

#include "thinking_particles/curves/bezier.h"

using ZORUtils::Bezier;

bool Emitter::CurveTable::tabulate(const IParamBlock2& block, const BirthCurve& curve, Ticks time) {
    Bezier bezier;
    if (!bezier.points.setExactSize(block.count(curve.points))) return false;
    for (int i = 0; i < bezier.count(); ++i) {
        const Point3 point = block.getPoint3(curve.points, time, i);
        bezier[i] = {point.x, point.y};
    }
    const auto xOf = [](const Bezier::Point& point) { return point.position.x; };
    // Needs at least one point, since minmax of an empty range is undefined; tabulateCurves skips
    // curves without points.
    const auto [leftmost, rightmost] = std::ranges::minmax(bezier.points, {}, xOf);
    channel = curve.channel;
    xMin = xOf(leftmost);
    xRange = xOf(rightmost) - xMin;
    // Entry 0 lies at xMin and entry 1023 at the rightmost point.
    for (int i = 0; i < size; ++i)
        entries[i] = bezier.valueAt(xMin + float(i) * xRange * (1.0f / (size - 1)));
    return true;
}

// The entries are spaced by size - 1 but looked up by size. Stored scenes depend on the difference.
inline float Emitter::CurveTable::lookUp(float value) const {
    // With xMin 0 and xRange 1, a value of 0.5 gives 512.5 and so entry 512, which was sampled at
    // 512/1023. Values beyond the curve take its end entries.
    return entries[int(clampOrLow((value - xMin) * size / xRange + 0.5f, 0.0f, size - 1))];
}

bool Emitter::tabulateCurves(const IParamBlock2& block, Ticks time) {
    for (const BirthCurve& curve : birthCurves) {
        // A skipped curve takes no slot, so the filled tables stay together at the front, where
        // the loops over `tableCount` expect them.
        if (!block.getInt(curve.isUsed) || !grid.prepare(curve.channel) || block.count(curve.points) == 0)
            continue;
        if (!tables[tableCount].tabulate(block, curve, time)) return false;
        ++tableCount;
    }
    return true;
}

inline float Emitter::combined(CombineMode mode, float chance, float own) {
    switch (mode) {
    case CombineMode::add: return chance + own;
    case CombineMode::multiply: return chance * own;
    case CombineMode::biggest: return std::max(chance, own);
    }
    return chance;
}

float Emitter::chanceAt(const Vector& g) const {
    // The start is neutral for each mode: curve values 0.3 and 0.5 add up to 0.8, multiply to
    // 0.15, and have 0.5 as the biggest. With no tables, multiply leaves a chance of 1 before
    // scaling and the other modes 0.
    float chance = combine == CombineMode::multiply ? 1.0f : 0.0f;
    for (const CurveTable& table : std::span(tables).first(tableCount))
        chance = combined(combine, chance, table.lookUp(grid.sample(g, table.channel)));
    return chance * probabilityFactor;
}

void Emitter::chancesAlong(const Vec3i& first, int count, RunChances& chances) const {
    // The same operations as chanceAt's, in the same order for each cell.
    std::fill_n(chances.begin(), count, combine == CombineMode::multiply ? 1.0f : 0.0f);
    RunChances values;
    for (const CurveTable& table : std::span(tables).first(tableCount)) {
        for (int i = 0; i < count; ++i)
            values[i] = grid.sample(Vec3i(first.x + i, first.y, first.z).toVector(), table.channel);
        for (int i = 0; i < count; ++i) chances[i] = combined(combine, chances[i], table.lookUp(values[i]));
    }
    for (int i = 0; i < count; ++i) chances[i] *= probabilityFactor;
}

Vector Emitter::jitter(const Vector& cell) {
    Vector g = cell;
    // The axis order z, y, x fixes which draw goes to which axis. A draw of 0.75 moves coordinate
    // 12 to 12.25.
    for (const int axis : {2, 1, 0}) g[axis] = float(cell[axis] + random.draw() - 0.5);
    return g;
}

void Emitter::addCandidate(const Vector& g) {
    (void)candidates.append(grid.gridToWorld.transformPoint(g));
}

void Emitter::emitAt(const Vector& position) {
    const Vector g = grid.worldToGrid.transformPoint(position);
    // A position that is not finite is dropped before the test and uses no draw.
    if (isFinite(g) && passes(chanceAt(g))) addCandidate(g);
}

void Emitter::emitInCells() {
    const Vec3i resolution = grid.resolution();
    RunChances chances;
    for (int z = 0; z < resolution.z; ++z) {
        for (int y = 0; y < resolution.y; ++y) {
            // A row of 600 cells is taken as runs of 256, 256 and 88.
            for (int x = 0; x < resolution.x; x += runLength) {
                const int count = std::min(runLength, resolution.x - x);
                chancesAlong({x, y, z}, count, chances);
                // chancesAlong draws nothing, so test and jitter draws still alternate cell by
                // cell, whatever the run length.
                for (int i = 0; i < count; ++i)
                    if (passes(chances[i])) addCandidate(jitter(Vec3i(x + i, y, z).toVector()));
            }
        }
    }
}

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
    const auto [leftmost, rightmost] = std::ranges::minmax(bezier.points, {}, xOf);
    channel = curve.channel;
    xMin = xOf(leftmost);
    xRange = xOf(rightmost) - xMin;
    for (int i = 0; i < size; ++i)
        entries[i] = bezier.valueAt(xMin + float(i) * xRange * (1.0f / (size - 1)));
    return true;
}

// The entries are spaced by size - 1 but looked up by size. Stored scenes depend on the difference.
inline float Emitter::CurveTable::lookUp(float value) const {
    return entries[int(clampOrLow((value - xMin) * size / xRange + 0.5f, 0.0f, size - 1))];
}

bool Emitter::tabulateCurves(const IParamBlock2& block, Ticks time) {
    for (const BirthCurve& curve : birthCurves) {
        if (!block.getInt(curve.isUsed) || !grid.prepare(curve.channel) || block.count(curve.points) == 0)
            continue;
        if (!tables[tableCount].tabulate(block, curve, time)) return false;
        ++tableCount;
    }
    return true;
}

inline float Emitter::chanceAt(const Vector& g) const {
    float chance = combine == CombineMode::multiply ? 1.0f : 0.0f;
    for (const CurveTable& table : std::span(tables).first(tableCount)) {
        const float own = table.lookUp(grid.sample(g, table.channel));
        switch (combine) {
        case CombineMode::add: chance += own; break;
        case CombineMode::multiply: chance *= own; break;
        case CombineMode::biggest: chance = std::max(chance, own); break;
        }
    }
    return chance * probabilityFactor;
}

inline bool Emitter::passes(const Vector& g) {
    const float chance = chanceAt(g);
    return random.draw() <= chance;
}

Vector Emitter::jitter(const Vector& cell) {
    Vector g = cell;
    for (const int axis : {2, 1, 0}) g[axis] = float(cell[axis] + random.draw() - 0.5);
    return g;
}

void Emitter::addCandidate(const Vector& g) {
    (void)candidates.append(grid.gridToWorld.transformPoint(g));
}

void Emitter::emitAt(const Vector& position) {
    const Vector g = grid.worldToGrid.transformPoint(position);
    if (isFinite(g) && passes(g)) addCandidate(g);
}

void Emitter::emitInCells() {
    const Vec3i resolution = grid.resolution();
    for (int z = 0; z < resolution.z; ++z) {
        for (int y = 0; y < resolution.y; ++y) {
            for (int x = 0; x < resolution.x; ++x) {
                const Vector cell = Vec3i(x, y, z).toVector();
                if (passes(cell)) addCandidate(jitter(cell));
            }
        }
    }
}

/*
 * Blends two grid frames by following the flow through each result cell instead of mixing values
 * in place. `TracedCell` mixes the motion of both frames into one path, and a `TraceEnd` fetches
 * values upstream in frame a and another downstream in frame b, with weights that add up to 1.
 * Cells that a frame lacks, that barely move or that are clear of smoke are settled without a
 * trace.
 */
#include "cache/process/grid_blend.h"

#include "grid/cell_range.h"

using namespace GridChannels;

namespace {

/// These are mixed in place, and not traced.
constexpr uint32_t motionChannels = bit(ChSpeed) | velocityMask;
/// Properties of the smoke, which count only as much as the smoke that carries them.
constexpr uint32_t carriedChannels =
    bit(ChT) | colorMask | bit(ChWaveletU) | bit(ChWaveletV) | bit(ChWaveletW);

/// Where the trace of one cell ends in one frame.
class TraceEnd {
public:
    // The initialisers build on each other, so the fields must stay declared in this order:
    // `isInside` needs `cell`, and `smoke` needs `isInside`, `point` and `weight`.
    TraceEnd(const BlendSource& source, const Vector& point, float weight, bool hasSmoke)
        : source(source), point(point), cell(nearestCell(point)), weight(weight),
          isInside(source.holds(cell)),
          smoke(isInside && hasSmoke ? source.sample(ChSmoke, point) * weight : 0.0f) {}

    float weightedSmoke() const { return smoke; }
    float weightedSample(int channel) const {
        // An end outside its frame adds 0 and the other end's weight is not raised to make up for
        // it: a sample of 8 with weight 0.25 then gives 2.
        return isInside ? source.sample(channel, point) * weight : 0.0f;
    }
    // Reads the nearest cell, not a sample, and multiplies by the smoke that `trace` divides out
    // again.
    float carriedAmount(int channel) const { return source.valueAt(channel, cell) * smoke; }

private:
    static Vec3i nearestCell(const Vector& p) {
        // Rounding down keeps points below the grid outside it: -0.7 gives cell -1, where
        // truncation would give 0.
        const auto round = [](float x) { return toIntOrLowest(std::floor(x + 0.5f)); };
        return {round(p.x), round(p.y), round(p.z)};
    }

    const BlendSource& source;
    const Vector point;
    const Vec3i cell;
    const float weight;
    const bool isInside;
    const float smoke;
};

/// The blending of one cell.
class TracedCell {
public:
    TracedCell(const Blend& blend, int64_t index, const Vec3i& cell)
        : blend(blend), index(index), inA(cell - blend.a.offset), inB(cell - blend.b.offset) {}

    void fill() const {
        if (!blend.a.holds(inA) || !blend.b.holds(inB)) {
            // At most one frame has the cell, and keeps its full weight.
            blend.forEachChannel([&](int c) { store(c, blend.a.valueAt(c, inA) + blend.b.valueAt(c, inB)); });
            return;
        }
        const Vector velocityA = blend.a.vectorAt(ChVelX, inA);
        const Vector velocityB = blend.b.vectorAt(ChVelX, inB);
        const Vector travelA = velocityA * blend.a.frame.frameTimeStep;
        const Vector travelB = velocityB * blend.b.frame.frameTimeStep;
        if ((isSlow(travelA) && isSlow(travelB)) || isClearOfSmoke())
            blend.forEachChannel([&](int c) { store(c, interpolated(c)); });
        else
            trace(mix(velocityA, velocityB, weightB()), blendedTravel(travelA, travelB));
    }

private:
    static bool isSlow(const Vector& travel) { return lengthSqr(travel) < sqr(0.5f); }

    // The square favours frame a: at t = 0.5, b weighs 0.25 and a 0.75.
    float weightB() const { return sqr(blend.t); }
    bool hasSmoke() const { return blend.takesPart(ChSmoke); }
    void store(int channel, float value) const { blend.resultCells(channel)[index] = value; }

    float interpolated(int channel) const {
        return mix(blend.a.valueAt(channel, inA), blend.b.valueAt(channel, inB), blend.t);
    }

    // Without a smoke channel no cell counts as clear, so the faster ones are traced.
    bool isClearOfSmoke() const {
        constexpr float leastSmoke = 1e-6f;
        return hasSmoke() && blend.a.valueAt(ChSmoke, inA) < leastSmoke &&
               blend.b.valueAt(ChSmoke, inB) < leastSmoke;
    }

    /// In cells for each frame. The later frame's advection origin tells how far the fluid really came.
    Vector blendedTravel(const Vector& travelA, const Vector& travelB) const {
        const Vector travel = mix(travelA, travelB, weightB());
        if (!blend.b.hasVector(ChAdvOriginX)) return travel;
        const Vector origin =
            mulEach(blend.b.frame.resolution.toVector(), blend.b.vectorAt(ChAdvOriginX, inB));
        const Vector originCell{std::trunc(origin.x), std::trunc(origin.y), std::trunc(origin.z)};
        // Scales by the real distance over the mean of the two travel lengths: 6 cells against
        // lengths of 2 and 4 give 2. The divisor is not 0, because `fill` gets here only when the
        // travels are not both slow.
        return travel * (2.0f * length(inB.toVector() - originCell) / (length(travelB) + length(travelA)));
    }

    void trace(const Vector& velocity, const Vector& travel) const {
        const TraceEnd back(blend.a, inA.toVector() - blend.t * travel, 1.0f - weightB(), hasSmoke());
        const TraceEnd ahead(blend.b, inB.toVector() + (1.0f - blend.t) * travel, weightB(), hasSmoke());
        // Also the divisor for the carried channels, which become means weighted by smoke: 0.3
        // with a value of 2 and 0.1 with 6 give 1.2 / 0.4 = 3.
        const float smoke = back.weightedSmoke() + ahead.weightedSmoke();
        blend.forEachChannel([&](int c) {
            if (bit(c) & motionChannels)
                store(c, c == ChSpeed ? length(velocity) : velocity[c - ChVelX]);
            else if (c == ChSmoke)
                store(c, smoke);
            else if ((bit(c) & carriedChannels) && hasSmoke())
                store(c, smoke > 0.0f ? (back.carriedAmount(c) + ahead.carriedAmount(c)) / smoke
                                      : interpolated(c));
            else
                store(c, back.weightedSample(c) + ahead.weightedSample(c));
        });
    }

    const Blend& blend;
    const int64_t index;
    const Vec3i inA;
    const Vec3i inB;
};

} // namespace

void blendGridsByTracing(const Blend& blend) {
    forEachCellInParallel("MTInterpPreciseTracing", blend.result.resolution,
                          [&](int64_t index, const Vec3i& cell) { TracedCell(blend, index, cell).fill(); });
}

#include "volume/lighting/light_propagator.h"

#include "grid/cell_strides.h"

namespace {

/// Names a line of a pyramid, or a move between two, by its offsets from the source along t1 and t2.
struct Offset {
    int t1, t2;

    Offset operator+(const Offset& other) const { return {t1 + other.t1, t2 + other.t2}; }
    Offset operator-() const { return {-t1, -t2}; }
    Offset operator*(int count) const { return {t1 * count, t2 * count}; }
    /// The distance along the main axis at which the line enters the pyramid.
    int firstPlane() const { return std::max(std::abs(t1), std::abs(t2)); }
};

constexpr Offset center{0, 0};
constexpr Offset halfAxes[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
constexpr Offset diagonals[] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

constexpr int signOf(int value) {
    return (value > 0) - (value < 0);
}

float decayDivisor(LightDecay decay, float distanceSqr) {
    if (decay == LightDecay::inverseSquare) return distanceSqr;
    return decay == LightDecay::inverse ? std::sqrt(distanceSqr) : 1.0f;
}

} // namespace

/// The walk of one source's light in one direction. Planes are counted from the source's.
template <typename Variant>
class LightPropagator<Variant>::Pyramid {
public:
    Pyramid(LightPropagator& owner, const LightSource& source, size_t directionIndex, std::span<Color> map)
        : medium(owner.medium), variant(owner.variant), direction(axisDirections[directionIndex]),
          color(source.color), decay(owner.params.alDecay), stopLight(owner.params.stopTransp) {
        const Vec3i& cell = source.cell;
        const int64_t index = medium.res.indexOf(cell);
        extinction = &medium.extinction[index];
        runs = &medium.runs[directionIndex][index];
        light = &map[index];

        const int64_t line = lineIndex({cell[direction.t1], cell[direction.t2]});
        lines = &owner.lines[line];
        work = &owner.work[line * lineSize + cell[direction.main]];

        const Vec3i toMin = medium.box.min - cell;
        const Vec3i toMax = medium.box.max - cell;
        low = {toMin[direction.t1], toMin[direction.t2]};
        high = {toMax[direction.t1], toMax[direction.t2]};
        lastPlane = (medium.box.farFace(direction) - cell[direction.main]) * direction.step;
    }

    /// The first plane must lie in the box.
    void spread() {
        *work = Variant::atSource(std::exp(0.5f * *extinction));
        const int reach = marchLine(center);
        ++lineAt(center).length;
        for (int t2 = -1; t2 <= 1; ++t2) {
            for (int t1 = -1; t1 <= 1; ++t1) raiseReach({t1, t2}, reach);
        }

        std::array<int, std::size(halfAxes)> edgeLines{};
        for (size_t i = 0; i < edgeLines.size(); ++i) {
            if (leadsIntoBox(halfAxes[i])) edgeLines[i] = spreadEdge(halfAxes[i], halfAxes[i]);
        }
        for (const Offset& diagonal : diagonals) {
            if (leadsIntoBox(diagonal)) spreadQuadrant(diagonal, diagonal);
        }

        // The quadrants have read the lines on the axes, which so go last.
        clearLine(center);
        for (size_t i = 0; i < edgeLines.size(); ++i) clearChain(halfAxes[i], halfAxes[i], edgeLines[i]);
    }

private:
    /// The state of one line's walk.
    struct Cursor {
        /// The line's cell in plane 0 of the work grid, and the ways to the two lines nearer to the source.
        float* values;
        int64_t inward1, inward2;
        float offset1, offset2;
        uint16_t stopBit;
        int minSteps;

        int plane;
        /// The cell's index in the medium, from the source's.
        int64_t cell;
        float value;
        int steps = 0;
        /// The steps up to the last cell where the light was above the threshold.
        int reach = 0;

        float distanceSqr() const { return sqr(static_cast<float>(plane)) + (sqr(offset1) + sqr(offset2)); }

        /// Notes whether the light is above the threshold here. False when the line ends.
        bool goesOn(bool alight) {
            if (alight) reach = steps;
            return alight || steps <= minSteps;
        }
    };

    int64_t lineIndex(const Offset& offset) const { return offset.t2 * linesPerRow + offset.t1; }
    Line& lineAt(const Offset& offset) const { return lines[lineIndex(offset)]; }

    bool isInBox(const Offset& line) const {
        return line.t1 >= low.t1 && line.t1 <= high.t1 && line.t2 >= low.t2 && line.t2 <= high.t2;
    }
    /// Whether `line` lies in the box on the axis along which `outward` moves.
    bool isInBoxAlong(const Offset& line, const Offset& outward) const {
        return outward.t1 != 0 ? line.t1 >= low.t1 && line.t1 <= high.t1
                               : line.t2 >= low.t2 && line.t2 <= high.t2;
    }
    /// Whether `line` lies beyond the box in the direction of `outward`.
    bool isPastBox(const Offset& line, const Offset& outward) const {
        return outward.t1 != 0 ? line.t1 * outward.t1 > (outward.t1 > 0 ? high.t1 : -low.t1)
                               : line.t2 * outward.t2 > (outward.t2 > 0 ? high.t2 : -low.t2);
    }
    /// Whether some of the box lies on that side of the source.
    bool leadsIntoBox(const Offset& side) const {
        const auto leads = [](int sign, int min, int max) {
            return sign == 0 || (sign > 0 ? max > 0 : min < 0);
        };
        return leads(side.t1, low.t1, high.t1) && leads(side.t2, low.t2, high.t2);
    }

    void raiseReach(const Offset& line, int reach) const {
        if (isInBox(line)) lineAt(line).reach = std::max(lineAt(line).reach, reach);
    }

    /// Whether `line`, or one further out, is still owed a walk.
    bool hasReachFrom(Offset line, const Offset& outward) const {
        for (; isInBox(line); line = line + outward) {
            if (lineAt(line).reach > 0) return true;
        }
        return false;
    }
    /// Whether `line`, or one further out up to the box's far side along `outward`, is still owed a walk.
    /// From beside the box, that counts the lines in the box ahead.
    bool isOwedUpToBox(Offset line, const Offset& outward) const {
        for (; !isPastBox(line, outward); line = line + outward) {
            if (lineAt(line).reach > 0) return true;
        }
        return false;
    }

    void clearLine(const Offset& line) const {
        const int count = std::exchange(lineAt(line), Line{}).length;
        float* first = work + lineIndex(line) * lineSize + line.firstPlane() * direction.step;
        std::fill_n(direction.step > 0 ? first : first + 1 - count, count, Variant::marker);
    }

    void clearChain(const Offset& first, const Offset& outward, int count) const {
        for (int i = 0; i < count; ++i) clearLine(first + outward * i);
    }

    /// Walks the lines from `line` outwards while any has light, and returns how many they were.
    int spreadEdge(Offset line, const Offset& outward) const {
        const Offset across{outward.t1 == 0, outward.t2 == 0};
        const int side = line.t1 * across.t1 + line.t2 * across.t2;
        for (int count = 1;; ++count) {
            const int reach = marchLine(line);
            if (reach == 0 && !hasReachFrom(line, outward)) return count;

            line = line + outward;
            if (line.firstPlane() > lastPlane || !isInBoxAlong(line, outward)) return count;
            if (side >= 0) raiseReach(line + across, reach);
            if (side <= 0) raiseReach(line + -across, reach);
            raiseReach(line, reach);
        }
    }

    /// Walks the quadrant's diagonal line at `corner`, then the chains that leave it along t1 and t2, then
    /// the rest of the quadrant from the next corner on. The lines that it walked are cleared last, when no
    /// line further out still has to read them.
    void spreadQuadrant(const Offset& corner, const Offset& diagonal) const {
        const std::array<Offset, 2> outward = {{{diagonal.t1, 0}, {0, diagonal.t2}}};
        const int reach = marchLine(corner);
        const std::array<bool, 2> isOwed = {isOwedUpToBox(corner, outward[0]),
                                            isOwedUpToBox(corner, outward[1])};

        std::array<int, 2> chainLines{};
        if (corner.firstPlane() < lastPlane) {
            for (size_t i = 0; i < outward.size(); ++i) {
                const Offset next = corner + outward[i];
                if (!isOwed[i] || !isInBoxAlong(next, outward[i])) continue;
                raiseReach(next, reach);
                chainLines[i] = spreadEdge(next, outward[i]);
            }
            // The diagonal goes on while its own line is alight, even with nothing owed beside it.
            const Offset next = corner + diagonal;
            if ((isOwed[0] || isOwed[1] || reach > 0) && isInBox(next)) {
                raiseReach(next, reach);
                spreadQuadrant(next, diagonal);
            }
        }
        clearCorner(corner, outward, chainLines);
    }

    void clearCorner(const Offset& corner, const std::array<Offset, 2>& outward,
                     const std::array<int, 2>& chainLines) const {
        clearLine(corner);
        for (size_t i = 0; i < outward.size(); ++i)
            clearChain(corner + outward[i], outward[i], chainLines[i]);
    }

    /// Lights the cells of one line, and returns its reach. Its steps are inlined, so that the cursor stays
    /// in registers.
    [[gnu::flatten]] int marchLine(const Offset& line) const {
        Cursor at = enter(line);
        for (bool goesOn = true; goesOn && at.plane <= lastPlane;) {
            const int run = runs[at.cell].run();
            goesOn = run == 0 ? lightCell(at) : crossEmptyCells(at, run);
        }
        lineAt(line).length = at.steps;
        return at.reach;
    }

    Cursor enter(const Offset& line) const {
        float* const values = work + lineIndex(line) * lineSize;
        const int plane = std::max(line.firstPlane(), 1);
        const bool isOnAxis = line.t1 == 0 || line.t2 == 0;
        return {.values = values,
                .inward1 = -signOf(line.t1) * lineSize,
                .inward2 = -signOf(line.t2) * lineSize * linesPerRow,
                .offset1 = static_cast<float>(std::abs(line.t1)),
                .offset2 = static_cast<float>(std::abs(line.t2)),
                .stopBit = isOnAxis ? uint16_t{0} : RunWord::stopBit(line.t1, line.t2),
                .minSteps = lineAt(line).reach,
                .plane = plane,
                .cell = plane * planeStride + line.t1 * stride1 + line.t2 * stride2,
                .value = values[(plane - 1) * direction.step]};
    }

    /// Counts the step, and takes the value from where the ray to this cell crosses the previous plane.
    void arrive(Cursor& at) const {
        const float* behind = at.values + (at.plane - 1) * direction.step;
        const auto plane = static_cast<float>(at.plane);
        const float own1 = plane - at.offset1;
        const float own2 = plane - at.offset2;
        at.value = Variant::interpolate(
            {.values = {behind[at.inward1 + at.inward2], behind[at.inward1], behind[at.inward2], at.value},
             .weights = {at.offset1 * at.offset2, at.offset1 * own2, own1 * at.offset2, own1 * own2},
             .total = sqr(plane)});
        ++at.steps;
    }

    void store(const Cursor& at) const { at.values[at.plane * direction.step] = at.value; }

    void advance(Cursor& at) const {
        ++at.plane;
        at.cell += planeStride;
    }

    /// One step through a cell that may absorb. False when the line ends.
    bool lightCell(Cursor& at) const {
        arrive(at);
        const auto plane = static_cast<float>(at.plane);
        const float distanceSqr = at.distanceSqr();
        if (const float e = extinction[at.cell]; e != 0.0f)
            at.value = Variant::attenuate(at.value, std::exp(std::sqrt(distanceSqr) * e / plane));
        store(at);
        const std::optional<Color> transmitted = variant.transmitted(at.value);
        if (!transmitted) return false;

        // A cell on the pyramid's face or edge gets the rest of its light from the neighbouring pyramids.
        const auto pyramids = static_cast<float>(1 + (at.offset1 == plane) + (at.offset2 == plane));
        const Color arriving = *transmitted * (1.0f / (pyramids * decayDivisor(decay, distanceSqr))) * color;
        const bool alight = arriving.sum() > stopLight;
        if (alight) light[at.cell] += arriving;
        advance(at);
        return at.goesOn(alight);
    }

    /// Carries the value over `count` cells that neither absorb nor need light. False when the line ends.
    bool crossEmptyCells(Cursor& at, int count) const {
        for (; count > 0; --count) {
            arrive(at);
            if constexpr (Variant::keepsLastEmptyCell) store(at);
            const std::optional<Color> transmitted = variant.transmitted(at.value);
            if (!transmitted) return false;

            const bool alight =
                Variant::strength(*transmitted) > threshold * decayDivisor(decay, at.distanceSqr());
            if (!at.goesOn(alight) || runs[at.cell].stops(at.stopBit)) return false;
            if constexpr (!Variant::keepsLastEmptyCell) store(at);
            advance(at);
        }
        return true;
    }

    const LightMedium& medium;
    const Variant& variant;
    const AxisDirection direction;
    const Color color;
    const LightDecay decay;
    /// A line is alight where its colour adds up to more than this, or its strength to more than `threshold`.
    const float stopLight;
    const float threshold = stopLight / color.sum();

    const int64_t planeStride = strideOf(medium.res, direction.main) * direction.step;
    const int64_t stride1 = strideOf(medium.res, direction.t1);
    const int64_t stride2 = strideOf(medium.res, direction.t2);
    const int64_t lineSize = medium.res[direction.main];
    const int64_t linesPerRow = medium.res[direction.t1];

    /// These point at the source's own entries.
    const float* extinction;
    const RunWord* runs;
    Color* light;
    Line* lines;
    float* work;

    /// The box, seen from the source.
    Offset low, high;
    int lastPlane;
};

template <typename Variant>
bool LightPropagator<Variant>::allocate() {
    const Vec3i& res = medium.res;
    const int64_t largestPlane = res.cellCount() / std::min({res.x, res.y, res.z});
    return work.setExactSize(res.cellCount(), Variant::marker) && lines.recreate(largestPlane);
}

template <typename Variant>
void LightPropagator<Variant>::propagateCellLight(const LightSource& source, std::span<Color> map) {
    for (size_t i = 0; i < axisDirections.size(); ++i) {
        const AxisDirection& direction = axisDirections[i];
        if (medium.box.spans(direction.main, source.cell[direction.main] + direction.step))
            Pyramid(*this, source, i, map).spread();
    }
}

template class LightPropagator<TransmittanceVariant>;
template class LightPropagator<OpacityVariant>;

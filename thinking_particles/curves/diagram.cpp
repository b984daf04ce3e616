/*
 * Keeps a diagram's values in step with its geometry in view coordinates, which is either a Bezier
 * curve or a pair of splines, as the mode says. An edit changes one side and then derives the
 * other: `addKnot` changes the curve and calls `syncFromCurve`, `addSplinePoint` changes the
 * values and calls `syncToCurve`. The arrays in use must have the same length, which is why the
 * methods that add points reserve memory before they resize.
 */
#include "thinking_particles/curves/diagram.h"

#include "foundation/zorutils/vocabulary.h"

#include <algorithm>

namespace ZORUtils {

void Diagram::setMode(Flags<DiagramMode> flags) {
    modeFlags = flags;
    // The axes and the curve hold copies of these bits, so a mode set past this method would leave
    // them behind.
    viewX.logarithmic = flags.has(DiagramMode::logarithmicX);
    viewY.logarithmic = flags.has(DiagramMode::logarithmicY);
    curve.constrained = !flags.has(DiagramMode::free);
}

bool Diagram::canShow(Vec2f value) const {
    return value.isFinite() && (!viewX.logarithmic || value.x > 0.0f) &&
           (!viewY.logarithmic || value.y > 0.0f);
}

void Diagram::fitView() {
    if (values.empty()) return;
    for (const PlaneAxis axis : planeAxes) {
        // Starts from the first value rather than 0, so that the view does not stretch to an
        // origin the points may be far from.
        ValueRange extent = {values[0][axis], values[0][axis]};
        for (const Vec2f value : values)
            extent = {std::min(extent.min, value[axis]), std::max(extent.max, value[axis])};
        view(axis).fit(extent);
    }
}

Vec2f Diagram::position(int i) const {
    return isSpline() ? Vec2f{splineX.knots[i].v, splineY.knots[i].v} : curve[i];
}

bool Diagram::setPointCount(int n) {
    if (!values.reserveOrKeep(n)) return false;
    // `values` and the y knots get their memory before the x knots grow, so a lack of it leaves
    // the lengths equal.
    const bool resized = isSpline()
                             ? splineY.knots.reserveOrKeep(n) && splineX.setCount(n) && splineY.setCount(n)
                             : curve.points.resizeOrKeep(n);
    return resized && values.setSize(n);
}

std::optional<int> Diagram::addPoint(Vec2f position) {
    return isSpline() ? addSplinePoint(position) : addKnot(position);
}

std::optional<int> Diagram::addKnot(Vec2f position) {
    if (!values.reserveOrKeep(pointCount() + Bezier::pointsPerKnot)) return {};
    const int knot = curve.constrained ? curve.insertKnot(position) : curve.appendFlatKnot(position);
    if (knot == Bezier::notInserted || !values.setSize(curve.count())) return {};
    syncFromCurve();
    return knot;
}

std::optional<int> Diagram::addSplinePoint(Vec2f position) {
    const int count = pointCount();
    int index = count;
    // A parameter of 1.4 gives index 2, between points 1 and 2. One of -0.3 gives 0, in front of
    // the first. A free diagram skips this and appends.
    if (!modeFlags.has(DiagramMode::free))
        index = std::clamp(saturateToInt(std::floor(splineX.parameterAt(position.x)) + 1.0), 0, count);
    if (!setPointCount(count + 1)) return {};
    values.last() = valueAt(position);
    // Moves the new value from the end to `index` and the later ones up by one. The knots need no
    // such move, since `syncToCurve` writes them anew from the values.
    std::rotate(values.begin() + index, values.end() - 1, values.end());
    syncToCurve();
    return index;
}

void Diagram::removePoint(int i) {
    if (isSpline()) {
        values.remove(i);
        splineX.knots.remove(i);
        splineY.knots.remove(i);
    } else {
        // Here `i` has to be a knot: the triplet starts at its in-handle, one before.
        values.remove(i - 1, Bezier::pointsPerKnot);
        curve.points.remove(i - 1, Bezier::pointsPerKnot);
    }
}

void Diagram::swapPoints(int i, int j) {
    std::swap(values[i], values[j]);
    std::swap(splineX.knots[i], splineX.knots[j]);
    std::swap(splineY.knots[i], splineY.knots[j]);
}

void Diagram::syncFromCurve() {
    for (int i = 0; i < pointCount(); ++i) values[i] = valueAt(position(i));
}

void Diagram::syncToCurve() {
    if (isSpline()) return buildSplines();
    for (int i = 0; i < pointCount(); ++i) curve[i] = positionOf(values[i]);
}

void Diagram::buildSplines() {
    using Flag = ZorSpline::Flag;
    const bool monotone = modeFlags.has(DiagramMode::monotone);
    splineX.flags.set(Flag::monotone);
    splineX.flags.set(Flag::clamped, monotone);
    // Only ever added here, so a flag that came with a file's spline survives a rebuild.
    if (modeFlags.has(DiagramMode::stopsAtEnds)) splineX.flags.set(Flag::stopsAtEnds);
    splineY.flags.set({Flag::monotone, Flag::clamped}, monotone);

    for (int i = 0; i < pointCount(); ++i) {
        const Vec2f point = positionOf(values[i]);
        splineX.knots[i].v = point.x;
        splineY.knots[i].v = point.y;
    }
    // Comes after the loop, when both splines have their new knots.
    splineX.build();
    splineY.build();
}

} // namespace ZORUtils

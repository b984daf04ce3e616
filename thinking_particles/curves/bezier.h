#pragma once

#include "foundation/ruxutils/flags.h"
#include "foundation/zorutils/array.h"
#include "foundation/zorutils/ui/vec2f.h"

namespace ZORUtils {

/// A piecewise cubic Bezier curve, in whatever units its points have. The points come in triplets:
/// in-handle, knot, out-handle. Beyond its ends the curve follows the outer handles in straight lines.
///
/// A curve whose point count is no multiple of three is harmless: it evaluates to 0 and cannot be edited.
class Bezier {
public:
    enum class PointFlag : int32_t {
        smooth = 1, ///< Of a knot: its handles mirror each other when one moves.
    };

    /// The curve file stores these as they are.
    struct Point {
        Vec2f position;
        RuxUtils::Flags<PointFlag> flags = PointFlag::smooth;
    };

    /// A place on the curve. The segment is the index of its first knot, or one of the codes below.
    struct Location {
        int segment = noSegment;
        float t = 0.0f;
    };
    static constexpr int beforeFirstKnot = -1;
    static constexpr int afterLastKnot = -2;
    static constexpr int noSegment = -3;

    static constexpr int pointsPerKnot = 3;
    static constexpr int notInserted = -1;

    static constexpr bool isKnot(int i) { return i % pointsPerKnot == 1; }
    /// The knot of the triplet that point `i` belongs to.
    static constexpr int knotOf(int i) { return i / pointsPerKnot * pointsPerKnot + 1; }

    /// Whether edits keep the points in x order, so that the curve stays a function of x.
    bool constrained = false;
    ZorArray<Point> points;

    int count() const { return points.count(); }
    int knotCount() const { return count() / pointsPerKnot; }
    bool hasWholeTriplets() const { return count() % pointsPerKnot == 0; }
    Vec2f& operator[](int i) { return points[i].position; }
    const Vec2f& operator[](int i) const { return points[i].position; }
    bool isSmooth(int knot) const { return points[knot].flags.has(PointFlag::smooth); }
    void setSmooth(int knot, bool smooth) { points[knot].flags.set(PointFlag::smooth, smooth); }

    /// The curve's y at `x`; 0 without points. Logarithmic in the knots, and allocates nothing.
    float valueAt(float x) const;
    Location findSegment(float x) const;
    float segmentCoordinate(Location at, PlaneAxis axis) const;
    Vec2f derivative(Location at) const;
    /// The point at parameter `u`, where knot k has the parameter k.
    Vec2f pointAtParameter(float u) const;

    /// Adds a smooth knot in x order and returns its index, which is never below 1. Adds nothing and
    /// answers 0 when the curve is not constrained, `notInserted` on any other failure.
    int insertKnot(Vec2f position);
    /// Adds a smooth knot with level handles after the last one; returns its index or `notInserted`.
    int appendFlatKnot(Vec2f position);
    /// Moves a point as far towards `target` as the constraints allow. A knot takes its handles along.
    void movePoint(int i, Vec2f target);
    /// Moves a knot and its handles, whatever the constraints.
    void shiftKnot(int knot, Vec2f shift);
    /// Reduces a shift in x of point `i` to what the constraints allow; true when it had to.
    bool limitKnotShift(int i, float& dx) const;
    /// Shortens handle `i` so that it does not pass the neighbouring knot; true when it had to.
    bool clampHandle(int i);
    /// Marks as smooth the knots whose handles point in opposite directions, and no others.
    void updateSmoothFlags();

private:
    bool isEvaluable() const { return count() > 0 && hasWholeTriplets(); }
    bool isEditable(int i) const { return i >= 0 && i < count() && hasWholeTriplets(); }
    int lastKnot() const { return count() - 2; }
    Vec2f pointAt(Location at) const;
    float limitedX(int i, float x) const;
    int insertTriplet(int first, Vec2f knot, Vec2f handle);
};

} // namespace ZORUtils

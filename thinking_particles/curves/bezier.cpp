/*
 * Evaluates and edits a curve made of point triplets. `findSegment` turns an x into a `Location`,
 * by a binary search over the knots and then a bisection within the segment, and `pointAt` and
 * `derivative` turn a `Location` into numbers. Both searches rely on x not turning back along the
 * curve. Edits of a constrained curve keep that true by holding handles between the neighbouring
 * knots. Inserting a knot uses the evaluation as well, to find the segment and the direction of
 * the new handles.
 */
#include "thinking_particles/curves/bezier.h"

#include <algorithm>

namespace ZORUtils {
namespace {

// Halving the range 0 to 1 this often leaves about 6e-8, the spacing of floats just below 1, so
// more steps would gain next to nothing.
constexpr int bisectionSteps = 24;
/// Stands in for the width of an outer handle that is vertical.
constexpr float leastHandleWidth = 1e-6f;
/// A tenth of the editor's view.
constexpr Vec2f flatHandle = {0.1f, 0.0f};

template <class T>
T along(T from, T to, float t) {
    // `t` may exceed 1: `pointAt` extends the outer handles into straight lines that way.
    return from + (to - from) * t;
}

/// The last two points of de Casteljau's construction. They span the tangent at `t`.
template <class T>
struct Tangent {
    // One more `along` between the two gives the curve's point, and three times their difference
    // its derivative. For 0, 0, 1, 1 at 0.5 they are 0.25 and 0.75: the point is 0.5 and the
    // derivative 1.5.
    Tangent(T p0, T p1, T p2, T p3, float t) {
        const T middle = along(p1, p2, t);
        from = along(along(p0, p1, t), middle, t);
        to = along(middle, along(p2, p3, t), t);
    }
    T from;
    T to;
};

Tangent<Vec2f> tangentAt(const Bezier& curve, Bezier::Location at) {
    // Must be a knot with another one after it. The negative codes have to be dealt with before,
    // as they would index outside the points.
    const int s = at.segment;
    return {curve[s], curve[s + 1], curve[s + 2], curve[s + 3], at.t};
}

/// The segment that holds `x`, which lies between the first and the last knot.
int searchSegment(const Bezier& curve, float x) {
    int low = 1;
    int high = curve.count() - 2;
    while (high - low > Bezier::pointsPerKnot) {
        // Both bounds stay knots, with `x` above the lower and not above the upper one. The -1
        // makes the middle a knot strictly between them, so the loop ends: bounds 1 and 7 give 4,
        // and so do 1 and 10.
        const int middle = Bezier::knotOf((low + high) / 2 - 1);
        (x <= curve[middle].x ? high : low) = middle;
    }
    return low;
}

float searchParameter(const Bezier& curve, int s, float x) {
    float low = 0.0f;
    float high = 1.0f;
    for (int step = 0; step < bisectionSteps; ++step) {
        const float t = (low + high) / 2.0f;
        // Works on the x coordinates alone. `low` stays at a parameter whose x is below the wanted
        // one, so an `x` exactly on the segment's end knot gives a `t` just short of 1.
        const Tangent tangent(curve[s].x, curve[s + 1].x, curve[s + 2].x, curve[s + 3].x, t);
        (along(tangent.from, tangent.to, t) >= x ? high : low) = t;
    }
    return low;
}

} // namespace

float Bezier::valueAt(float x) const {
    return segmentCoordinate(findSegment(x), PlaneAxis::y);
}

Bezier::Location Bezier::findSegment(float x) const {
    if (!isEvaluable()) return {};
    const Bezier& p = *this;
    const int last = lastKnot();
    // Outside the ends `t` counts handle widths: with a handle 2 wide, an x that lies 3 before the
    // knot gives 1.5. The least width keeps the division defined for a vertical handle.
    if (x <= p[1].x) return {beforeFirstKnot, (p[1].x - x) / std::max(p[1].x - p[0].x, leastHandleWidth)};
    // NaN ends here too, since a single knot has no segment to search.
    if (!(x < p[last].x))
        return {afterLastKnot, (x - p[last].x) / std::max(p[last + 1].x - p[last].x, leastHandleWidth)};
    const int segment = searchSegment(p, x);
    return {segment, searchParameter(p, segment, x)};
}

Vec2f Bezier::pointAt(Location at) const {
    const Bezier& p = *this;
    switch (at.segment) {
    case noSegment: return {};
    case beforeFirstKnot: return along(p[1], p[0], at.t);
    case afterLastKnot: return along(p[lastKnot()], p[lastKnot() + 1], at.t);
    }
    const Tangent tangent = tangentAt(p, at);
    return along(tangent.from, tangent.to, at.t);
}

float Bezier::segmentCoordinate(Location at, PlaneAxis axis) const {
    return pointAt(at)[axis];
}

Vec2f Bezier::derivative(Location at) const {
    const Bezier& p = *this;
    switch (at.segment) {
    case noSegment: return {};
    // Points from the handle to the knot, towards the curve, although `t` grows the other way out
    // here.
    case beforeFirstKnot: return p[1] - p[0];
    case afterLastKnot: return p[lastKnot() + 1] - p[lastKnot()];
    }
    const Tangent tangent = tangentAt(p, at);
    return (tangent.to - tangent.from) * 3.0f;
}

Vec2f Bezier::pointAtParameter(float u) const {
    if (!isEvaluable()) return {};
    if (u < 0.0f) return pointAt({beforeFirstKnot, -u});
    const auto segments = float(knotCount() - 1);
    // Written as a negation so that NaN leaves here and does not reach the conversion to int. With
    // a single knot every `u` from 0 up ends here too.
    if (!(u < segments)) return pointAt({afterLastKnot, u - segments});
    // With four knots, 2.25 gives k = 2, so the segment starts at point 7 and `t` is 0.25.
    const int k = int(u);
    return pointAt({pointsPerKnot * k + 1, u - float(k)});
}

int Bezier::insertTriplet(int first, Vec2f knot, Vec2f handle) {
    // Space for the whole triplet comes first, so that lack of memory cannot leave part of one
    // behind.
    if (!points.reserveOrKeep(count() + pointsPerKnot)) return notInserted;
    // Each insertion at `first` pushes the earlier ones back, hence the reverse order: the
    // out-handle goes in first and ends up last.
    for (const Vec2f position : {knot + handle, knot, knot - handle}) (void)points.insert(first, {position});
    const int inserted = first + 1;
    // Offsets -1 and 1 are the new knot's handles, -2 and 2 the neighbours' handles that face it.
    // `clampHandle` ignores those beyond the ends.
    for (const int offset : {-1, 1, -2, 2}) clampHandle(inserted + offset);
    return inserted;
}

int Bezier::insertKnot(Vec2f position) {
    if (!constrained) return 0;
    if (points.empty()) return appendFlatKnot(position);
    const Bezier& p = *this;
    const Location at = findSegment(position.x);
    switch (at.segment) {
    case noSegment: return notInserted;
    case beforeFirstKnot: return insertTriplet(0, position, (p[1] - position) * 0.25f);
    case afterLastKnot: return insertTriplet(count(), position, (position - p[lastKnot()]) * 0.25f);
    }
    // The triplet goes behind the segment's knot and out-handle, hence + 2. Its handles follow the
    // curve's tangent at that x, even if `position` lies off the curve.
    return insertTriplet(at.segment + 2, position, derivative(at) * 0.1f);
}

int Bezier::appendFlatKnot(Vec2f position) {
    return hasWholeTriplets() ? insertTriplet(count(), position, flatHandle) : notInserted;
}

bool Bezier::clampHandle(int i) {
    if (!constrained || !isEditable(i) || isKnot(i)) return false;
    Bezier& p = *this;
    const int side = i - knotOf(i);
    const int neighbor = i + 2 * side;
    if (neighbor < 0 || neighbor >= count()) return false;
    const float limit = p[neighbor].x;
    if (!(side > 0 ? p[i].x > limit : p[i].x < limit)) return false;

    const Vec2f knot = p[knotOf(i)];
    // The part of the handle that fits. With the knot at x 0, the handle at 4 and the limit at 3
    // it is 0.75, and y shrinks by the same share, which keeps the direction.
    const float share = (limit - knot.x) / (p[i].x - knot.x);
    // A vertical handle, which passes only a knot that is out of order, cannot be shortened in x.
    if (!std::isfinite(share)) return false;
    p[i] = {limit, along(knot.y, p[i].y, share)};
    return true;
}

float Bezier::limitedX(int i, float x) const {
    const Bezier& p = *this;
    const int knot = knotOf(i);
    const bool hasPrevious = knot > 1;
    const bool hasNext = knot < lastKnot();
    if (i < knot) return std::min(hasPrevious ? std::max(x, p[knot - 3].x) : x, p[knot].x);
    if (i > knot) return std::max(hasNext ? std::min(x, p[knot + 3].x) : x, p[knot].x);

    // The knot's own handles must not pass the neighbouring knots, nor the knot their handles.
    const float dx = x - p[knot].x;
    if (hasPrevious) {
        // Takes back what the in-handle would overshoot. With the previous knot at 0, the handle
        // at 2 and this knot at 5, a move to 1 would put the handle at -2, so the knot stops at 3.
        x -= std::min(p[knot - 1].x + dx - p[knot - 3].x, 0.0f);
        x = std::max(x, p[knot - 2].x);
    }
    if (hasNext) {
        x += std::min(p[knot + 3].x - p[knot + 1].x - dx, 0.0f);
        x = std::min(x, p[knot + 2].x);
    }
    return x;
}

void Bezier::movePoint(int i, Vec2f target) {
    if (!isEditable(i)) return;
    Bezier& p = *this;
    if (constrained) {
        target.x = limitedX(i, target.x);
        const int knot = knotOf(i);
        if (i == knot) {
            shiftKnot(knot, target - p[knot]);
        } else if (isSmooth(knot)) {
            // The handle on the other side: for knot 4, point 3 gives 5 and 5 gives 3. It mirrors
            // the limited target and may then be shortened, so the two can differ in length.
            const int opposite = 2 * knot - i;
            p[opposite] = p[knot] * 2.0f - target;
            clampHandle(opposite);
        }
    }
    p[i] = target;
}

void Bezier::shiftKnot(int knot, Vec2f shift) {
    for (int i = knot - 1; i <= knot + 1; ++i) points[i].position = points[i].position + shift;
}

bool Bezier::limitKnotShift(int i, float& dx) const {
    if (!constrained || !isEditable(i)) return false;
    const float x = points[i].position.x;
    const float allowed = limitedX(i, x + dx);
    // An exact comparison will do, because `limitedX` hands back its argument unchanged when no
    // limit applies.
    if (allowed == x + dx) return false;
    dx = allowed - x;
    return true;
}

void Bezier::updateSmoothFlags() {
    constexpr float greatestBend = 1e-4f;
    if (!hasWholeTriplets()) return;
    const Bezier& p = *this;
    for (int knot = 1; knot < count(); knot += pointsPerKnot) {
        const Vec2f out = p[knot + 1] - p[knot];
        const Vec2f in = p[knot - 1] - p[knot];
        const float dot = out.x * in.x + out.y * in.y;
        const float cross = out.y * in.x - out.x * in.y;
        // Compares the tangent of the bend with 1e-4, whatever the handles' lengths. A handle of
        // no length makes `dot` 0, so its knot is not smooth.
        setSmooth(knot, dot < 0.0f && std::abs(cross) < -greatestBend * dot);
    }
}

} // namespace ZORUtils

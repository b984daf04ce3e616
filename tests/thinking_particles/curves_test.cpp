/*
 * Checks the curve mathematics under the diagram editor: Bezier curves edited by knots and
 * handles, splines over evenly spaced knots, and the axes that map values to the view. Bezier
 * points come in triplets of in handle, knot and out handle, so knots stand at 1, 4, 7 and so on.
 * The helpers build a curve from plain numbers, and the expected results are worked out by hand or
 * taken from a second formula. Many cases sit at the edges: empty curves, vertical handles, NaN
 * and numbers near the limit of a float.
 */
#include "tests/support/heap_faults.h"
#include "tests/support/stored_editor.h"

namespace {

using namespace ZORUtils;
using SplineFlag = ZorSpline::Flag;

Bezier makeBezier(const std::vector<Vec2f>& positions = test::temperatureCurve) {
    Bezier curve;
    curve.constrained = true;
    for (const Vec2f position : positions) EXPECT_TRUE(curve.points.append({position}));
    return curve;
}

ZorSpline makeSpline(std::initializer_list<float> values, Flags<SplineFlag> flags = {}) {
    ZorSpline spline;
    spline.flags = flags;
    for (const float value : values) EXPECT_TRUE(spline.knots.append({.v = value}));
    // build() comes after the flags and knots, as the shape it prepares depends on both.
    spline.build();
    return spline;
}

void expectAt(Vec2f actual, float x, float y) {
    EXPECT_NEAR(actual.x, x, 1e-3f);
    EXPECT_NEAR(actual.y, y, 1e-5f);
}

/// A segment in the Bernstein form.
double bernstein(const Bezier& curve, int s, PlaneAxis axis, double t) {
    // Works in double and straight from the four points, as an independent reference for the float
    // code. s is the index of the segment's first knot.
    const double r = 1.0 - t;
    return r * r * r * curve[s][axis] + 3 * r * r * t * curve[s + 1][axis] +
           3 * r * t * t * curve[s + 2][axis] + t * t * t * curve[s + 3][axis];
}

TEST(Bezier, EvaluatesTheDefaultCurveWithoutAllocating) {
    const Bezier curve = makeBezier();
    const Vec2f cases[] = {{0, 0},
                           {720, 0},
                           {760.78125f, 0.15625f},
                           {810, 0.5f},
                           {859.21875f, 0.84375f},
                           {900, 1},
                           {990, 0.5f},
                           {1080, 0},
                           {5000, 0}};
    EXPECT_EQ(test::countAllocations([&] {
                  for (const auto [x, y] : cases) EXPECT_NEAR(curve.valueAt(x), y, 1e-5f) << x;
              }),
              0);
    // The whole part of the parameter counts segments, so 0.25 lies in the first one. Outside the
    // knots, one unit is the length of the outer handle: -2 gives 720 - 2 * 45 = 630.
    expectAt(curve.pointAtParameter(0.25f), 760.78125f, 0.15625f);
    expectAt(curve.pointAtParameter(-2.0f), 630, 0);
    expectAt(curve.pointAtParameter(4.0f), 1170, 0);
}

TEST(Bezier, FollowsItsOuterHandles) {
    const Bezier curve = makeBezier({{0, 0}, {1, 2}, {1, 3}});
    // Beyond the ends the curve runs straight along the outer handle: slope 2 from (1, 2) reaches
    // -2 at x = -1. The out handle is vertical, where a plain slope would divide by zero, so a
    // large finite one is used.
    EXPECT_EQ(curve.valueAt(-1.0f), -2.0f);
    EXPECT_EQ(curve.valueAt(1.0f), 2.0f);
    EXPECT_NEAR(curve.valueAt(2.0f), 1e6f, 10.0f);
    EXPECT_TRUE(std::isnan(curve.valueAt(NAN)));
}

TEST(Bezier, IsHarmlessWithoutWholeTriplets) {
    EXPECT_EQ(Bezier().valueAt(1.0f), 0.0f);
    // Four points are no whole number of triplets, so evaluation gives 0 and edits leave the
    // points alone.
    Bezier curve = makeBezier({{0, 1}, {1, 1}, {2, 1}, {3, 1}});
    EXPECT_EQ(curve.valueAt(1.0f), 0.0f);
    EXPECT_EQ(curve.insertKnot({1, 1}), Bezier::notInserted);
    curve.movePoint(3, {9, 9});
    curve.updateSmoothFlags();
    expectAt(curve[3], 3, 1);
}

TEST(Bezier, InsertsKnotsWithHandlesThatFitTheirPlace) {
    Bezier curve = makeBezier();
    // The new handles reach 20.25 to each side and 0.15 up or down, so the knot starts out smooth.
    ASSERT_EQ(curve.insertKnot({810, 0.5f}), 4);
    expectAt(curve[3], 789.75f, 0.35f);
    expectAt(curve[5], 830.25f, 0.65f);

    // A new end knot aims its inner handle a quarter of the way to its neighbour: from (700, 1)
    // towards (720, 0) that is (705, 0.75). The old end's outer handle, now inside the curve, is
    // pulled in to x = 700 so that it does not pass the new knot.
    ASSERT_EQ(curve.insertKnot({700, 1}), 1);
    expectAt(curve[2], 705, 0.75f);
    expectAt(curve[3], 700, 0);
    ASSERT_EQ(curve.insertKnot({1100, 1}), 16);
    expectAt(curve[14], 1100, 0);
    expectAt(curve[17], 1105, 1.25f);

    curve.constrained = false;
    // 0 can't be a knot's index, since the first knot stands at 1.
    EXPECT_EQ(curve.insertKnot({810, 0.5f}), 0);
    Bezier empty = makeBezier({});
    ASSERT_EQ(empty.insertKnot({1, 2}), 1);
    EXPECT_EQ(empty.valueAt(50.0f), 2.0f);
}

TEST(Bezier, MovesPointsWithinTheirNeighbours) {
    Bezier curve = makeBezier();
    float shift = -900.0f;
    // The knot takes its handles along, and -135 is as far as they can go before one meets the
    // knot at 720. The result tells whether the shift had to be cut, so the second call, which
    // already fits, returns false.
    EXPECT_TRUE(curve.limitKnotShift(4, shift));
    EXPECT_EQ(shift, -135.0f);
    EXPECT_FALSE(curve.limitKnotShift(4, shift));
    curve.movePoint(4, {2000, 2});
    expectAt(curve[4], 1035, 2);
    expectAt(curve[5], 1080, 2);

    // At a smooth knot the other handle swings along: the moved one lies 90 left and 1 below, so
    // the one 45 to the right rises by 0.5 to 2.5. Once the flag is cleared, the same edit leaves
    // it in place.
    curve.movePoint(3, {945, 1});
    expectAt(curve[5], 1080, 2.5f);
    curve.updateSmoothFlags();
    EXPECT_TRUE(curve.isSmooth(4));
    curve.setSmooth(4, false);
    curve.movePoint(3, {2000, 1});
    expectAt(curve[3], 1035, 1);
    expectAt(curve[5], 1080, 2.5f);
    curve.updateSmoothFlags();
    EXPECT_FALSE(curve.isSmooth(4));
}

TEST(Bezier, CallsAKnotSmoothWhileItsHandlesBendByLessThanOneIn10000) {
    // Handles q (in) and p (out) about a knot at the origin. The bend, as |p x q| / -(p . q), is the tangent
    // of the angle between p and -q; it does not depend on the handles' lengths.
    const struct {
        Vec2f in, out;
        bool isSmooth;
    } cases[] = {
        {{-3, 0}, {2, 0}, true},
        {{-3, 2.9e-4f}, {2, 0}, true},
        {{-3, 3.1e-4f}, {2, 0}, false},
        {{-3, -2.9e-4f}, {2, 0}, true},
        {{-3, -3.1e-4f}, {2, 0}, false},
        {{-100, 0.0097f}, {200, 0}, true},
        {{-100, 0.0103f}, {200, 0}, false},
        {{-0.01f, 0.97e-6f}, {0.02f, 0}, true},
        {{-0.01f, 1.03e-6f}, {0.02f, 0}, false},
        {{1e-3f, -3}, {-2e-3f, 5}, true},
        {{3, 0}, {2, 0}, false},
        {{0, 3}, {2, 0}, false},
    };
    for (const auto& [in, out, isSmooth] : cases) {
        Bezier curve = makeBezier({in, {0, 0}, out});
        // Starting from the opposite flag proves that updateSmoothFlags sets the result itself.
        // For the handles (-3, 2.9e-4) and (2, 0) the bend is 5.8e-4 / 6 = 0.97e-4, just under the
        // limit. Handles on the same side have no cross product either, so the sign of the dot
        // product has to rule them out.
        curve.setSmooth(1, !isSmooth);
        curve.updateSmoothFlags();
        EXPECT_EQ(curve.isSmooth(1), isSmooth) << in.x << ", " << in.y << " and " << out.x << ", " << out.y;
    }
}

TEST(Bezier, StaysAFunctionOfXThroughRandomEdits) {
    test::Random random;
    Bezier curve = makeBezier({});
    for (int edit = 0; edit < 2000 && !HasFailure(); ++edit) {
        const Vec2f target = {random.uniform(), random.uniform()};
        // Edit 0 must insert, because an empty curve has no point to pick for a move.
        if (edit % 100 == 0)
            curve.insertKnot(target);
        else
            curve.movePoint(random.below(curve.count()), target);

        // With both handles between their knots in x, x never runs backwards along the segment, so
        // each x has one value. The tolerance covers rounding.
        for (int s = 1; s + 3 < curve.count(); s += 3) {
            for (const int handle : {s + 1, s + 2}) {
                EXPECT_GE(curve[handle].x, curve[s].x - 1e-5f);
                EXPECT_LE(curve[handle].x, curve[s + 3].x + 1e-5f);
            }
        }
        const float x = random.uniform();
        const auto [segment, t] = curve.findSegment(x);
        // A negative segment means that x lies outside the knots, where there is no cubic to
        // compare with.
        if (segment < 0) continue;
        EXPECT_NEAR(bernstein(curve, segment, PlaneAxis::x, t), x, 1e-5);
        EXPECT_NEAR(bernstein(curve, segment, PlaneAxis::y, t), curve.valueAt(x), 1e-4);
    }
}

TEST(Spline, ReproducesAParabolaAndContinuesStraight) {
    const ZorSpline spline = makeSpline({0, 1, 4, 9});
    EXPECT_FLOAT_EQ(spline.evaluate(1.5f), 2.25f);
    EXPECT_FLOAT_EQ(spline.evaluate(-2.0f), -2.0f);
    // Past the ends the spline goes on with the slope of the outer segment's chord: 9 - 4 = 5, so
    // 9 + 0.5 * 5 = 11.5. The parabola's own slope there would be 6.
    EXPECT_FLOAT_EQ(spline.evaluate(3.5f), 11.5f);
    EXPECT_FLOAT_EQ(spline.evaluate(5.0f), 19.0f);
    EXPECT_EQ(makeSpline({0, 1, 4, 9}, SplineFlag::clamped).evaluate(5.0f), 9.0f);
    EXPECT_EQ(makeSpline({7}).evaluate(-3.0f), 7.0f);
    EXPECT_EQ(makeSpline({}).evaluate(1.0f), 0.0f);
}

TEST(Spline, WrapsWhenPeriodic) {
    const ZorSpline spline = makeSpline({2, 3, 5}, SplineFlag::periodic);
    // Halfway from 5 back to 2 the value is the mean 3.5 plus an eighth of the difference of the
    // slopes, which are (2 - 3) / 2 = -0.5 and (3 - 5) / 2 = -1.
    EXPECT_FLOAT_EQ(spline.evaluate(2.5f), 3.5f + (-0.5f + 1.0f) / 8.0f);
    EXPECT_FLOAT_EQ(spline.evaluate(-0.5f), spline.evaluate(2.5f));
    // Adding the period of 3 to so small a negative number rounds to exactly 3, which must count
    // as 0 and not as a place past the last segment.
    EXPECT_FLOAT_EQ(spline.evaluate(-1e-10f), 2.0f);
    EXPECT_TRUE(std::isnan(spline.evaluate(NAN)));
}

TEST(Spline, NeverOvershootsWhenMonotoneAndCanBeInverted) {
    EXPECT_FLOAT_EQ(makeSpline({0, 1, 3}, SplineFlag::monotone).evaluate(1.5f), 1.875f);
    for (const float sign : {1.0f, -1.0f}) {
        // The equal knots make a flat stretch where many parameters share one value, so the test
        // inverts first and then evaluates. Values up to 12 in size also reach the straight parts
        // beyond the knots, and both signs cover rising and falling curves.
        const ZorSpline spline = makeSpline({0, sign, sign, 1.1f * sign, 9 * sign}, SplineFlag::monotone);
        for (float u = 0.0f; u < 4.0f; u += 0.01f)
            EXPECT_GE(sign * spline.evaluate(u + 0.01f), sign * spline.evaluate(u) - 1e-6f);
        for (float value = -12.0f; value < 12.0f; value += 0.37f)
            EXPECT_NEAR(spline.evaluate(spline.parameterAt(value)), value, 1e-4f);
    }
}

TEST(Spline, AnswersJustOutsideWhereItCannotExtrapolate) {
    // A value the spline can't reach gets a parameter 0.001 beyond the nearer end. That happens if
    // the spline stops at its ends, if the end is flat, as from 1 to 1, or if there is a single
    // knot.
    EXPECT_EQ(makeSpline({0, 1, 2}, SplineFlag::stopsAtEnds).parameterAt(9.0f), 2.001f);
    EXPECT_EQ(makeSpline({1, 1, 2}).parameterAt(0.0f), -0.001f);
    EXPECT_EQ(makeSpline({1}).parameterAt(5.0f), 0.001f);
}

TEST(ViewAxis, FitsNarrowAndImpossibleRanges) {
    const struct {
        bool logarithmic;
        ValueRange extent;
        ValueRange shown;
    } cases[] = {{false, {0, 0}, {-0.1f, 0.1f}},
                 {false, {-3e38f, 3e38f}, {0, 1}},
                 {true, {2, 8}, {4.0f / 3, 12}},
                 {true, {1, 100}, {1, 100}},
                 {true, {-1, 100}, {1, 10}}};
    for (const auto& fitted : cases) {
        ViewAxis axis = {.logarithmic = fitted.logarithmic};
        axis.fit(fitted.extent);
        EXPECT_NEAR(axis.range().min, fitted.shown.min, 1e-4f);
        EXPECT_NEAR(axis.range().max, fitted.shown.max, 1e-4f);
        EXPECT_NEAR(axis.coordinateOf(axis.valueAt(0.3f)), 0.3f, 1e-5f);
    }
}

TEST(ViewAxis, StopsZoomingWhileItCanStillBeUsed) {
    for (const float origin : {0.0f, 700.0f}) {
        for (const float factor : {1.125f, 0.5f}) {
            ViewAxis axis = {origin, 1.0f};
            // Without a limit, 2000 steps would drive the scale to zero or infinity. Around 700 it
            // must stop much earlier, as floats there lie about 0.00006 apart and a smaller scale
            // would make both edges equal.
            for (int step = 0; step < 2000; ++step) axis.zoom(factor, 0.0f);
            EXPECT_LT(axis.valueAt(0.0f), axis.valueAt(1.0f));
            EXPECT_FLOAT_EQ(axis.valueAt(axis.coordinateOf(1000.0f)), 1000.0f);
            const float stuck = axis.scale;
            // Zooming back must still work, so reaching the limit is not a dead end.
            axis.zoom(1.0f / factor, 0.0f);
            EXPECT_NE(axis.scale, stuck);
        }
    }
}

TEST(ViewAxis, KeepsBothEdgesWithinTheFloats) {
    const ViewAxis wide = {0.0f, -3e38f};
    ViewAxis axis = wide;
    // A pan moves the origin by its amount times the scale. Here that would put the far edge at
    // -4.5e38, beyond the floats, so the axis stays as it was. The opposite pan gives edges of
    // 1.5e38 and -1.5e38 and goes through.
    axis.pan(0.5f);
    axis.zoom(1.125f, 1.0f);
    EXPECT_EQ(axis, wide);
    axis.pan(-0.5f);
    EXPECT_EQ(axis.origin, 1.5e38f);

    axis.setRange({-3e38f, 3e38f});
    EXPECT_EQ(axis, ViewAxis{});
    // Both fields are finite, yet their sum, the far edge, is -4e38 and overflows.
    EXPECT_FALSE((ViewAxis{-1e38f, -3e38f}).isUsable());
}

} // namespace

/*
 * Turns knot values into cubic segments, evaluates them, and finds the parameter for a value.
 * `build` takes its tangents from `slopeAt` and stores coefficients that `evaluate` reads, so it
 * has to run after a change to the values or flags. `parameterAt` bisects over `evaluate` between
 * the end knots and extends the end tangents beyond them.
 */
#include "thinking_particles/curves/spline.h"

#include "foundation/ruxutils/math/scalar.h"

#include <algorithm>

namespace ZORUtils {
namespace {

constexpr int bisectionSteps = 24;
/// How far beyond an end knot the parameter of a value out of reach lies.
constexpr float justOutside = 0.001f;

} // namespace

bool ZorSpline::setCount(int n) {
    return knots.resizeOrKeep(n);
}

// Needs at least one knot, because the neighbours are found modulo the count.
float ZorSpline::slopeAt(int i) const {
    const int n = count();
    if (n == 1) return 1.0f;
    const float previous = knots[(i + n - 1) % n].v;
    const float next = knots[(i + 1) % n].v;
    const float left = knots[i].v - previous;
    const float right = next - knots[i].v;
    if (!flags.has(Flag::periodic)) {
        // The wrapped neighbour of an open end is the knot at the other end, so only the inner
        // difference counts.
        if (i == 0) return right;
        if (i == n - 1) return left;
    }
    // For the values 0, 1, 4 the middle slope is (4 - 0) / 2 = 2; the monotone rule below gives
    // min(1, 3) = 1, and 0 at a peak or dip.
    if (!flags.has(Flag::monotone)) return (next - previous) / 2.0f;
    if ((right > 0.0f) != (left > 0.0f)) return 0.0f;
    return right > 0.0f ? std::min(left, right) : std::max(left, right);
}

void ZorSpline::build() {
    const int n = count();
    if (n == 1) {
        knots[0] = {.v = knots[0].v};
        return;
    }
    for (int i = 0; i < n; ++i) {
        // An open spline carries on straight after its last knot.
        const bool isOpenEnd = i == n - 1 && !flags.has(Flag::periodic);
        const int next = (i + 1) % n;
        Knot& knot = knots[i];
        const float step = isOpenEnd ? knot.v - knots[i - 1].v : knots[next].v - knot.v;
        const float startSlope = slopeAt(i);
        const float endSlope = isOpenEnd ? startSlope : slopeAt(next);
        // These make the segment gain `step` by t = 1 and arrive with `endSlope`. With step 1 and
        // slopes 1 and 2, a = 1, b = -1 and c = 1.
        knot.a = startSlope + endSlope - 2.0f * step;
        knot.b = 3.0f * step - 2.0f * startSlope - endSlope;
        knot.c = startSlope;
    }
}

float ZorSpline::evaluate(float u) const {
    if (knots.empty()) return 0.0f;
    const auto n = float(count());
    if (flags.has(Flag::periodic)) {
        // `floor` also wraps negative parameters: with four knots, -1 becomes 3.
        u -= n * std::floor(u / n);
    } else if (flags.has(Flag::clamped)) {
        u = std::clamp(u, 0.0f, n - 1.0f);
    } else if (u < 0.0f) {
        return knots[0].v + knots[0].c * u;
    } else if (u >= n) {
        const auto [a, b, c, v] = knots.last();
        return a + b + c + v + (3.0f * a + 2.0f * b + c) * (u - n);
    }
    const int k = std::clamp(RuxUtils::saturateToInt(u), 0, count() - 1);
    const float t = u - float(k);
    const auto [a, b, c, v] = knots[k];
    return ((a * t + b) * t + c) * t + v;
}

float ZorSpline::parameterBeyond(int end, float value, float outwards) const {
    const float slope = slopeAt(end);
    if (flags.has(Flag::stopsAtEnds) || slope == 0.0f) return float(end) + outwards;
    return (value - knots[end].v) / slope + float(end);
}

float ZorSpline::parameterAt(float value) const {
    if (knots.empty()) return 0.0f;
    const int lastKnot = count() - 1;
    const float first = knots[0].v;
    const float last = knots[lastKnot].v;
    if (lastKnot == 0) return value < first ? -justOutside : value > first ? justOutside : 0.0f;

    // Turns the comparisons round for a falling spline, so one search serves both directions.
    const auto comesBefore = [rises = first <= last](float a, float b) { return rises ? a < b : a > b; };
    if (comesBefore(value, first)) return parameterBeyond(0, value, -justOutside);
    if (comesBefore(last, value)) return parameterBeyond(lastKnot, value, justOutside);

    float low = 0.0f;
    float high = float(lastKnot);
    float middle = 0.0f;
    for (int step = 0; step < bisectionSteps; ++step) {
        middle = (low + high) / 2.0f;
        const float found = evaluate(middle);
        if (found == value) break;
        (comesBefore(found, value) ? low : high) = middle;
    }
    return middle;
}

} // namespace ZORUtils

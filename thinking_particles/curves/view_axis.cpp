/*
 * Converts between values and view coordinates, and moves, zooms and limits the visible span. The
 * arithmetic is linear throughout; a logarithmic axis takes log10 on the way in and a power of ten
 * on the way out. `place` resets an unusable result, while `zoom` and `pan` drop it, which keeps a
 * zero scale out of the division in `coordinateOf`.
 */
#include "thinking_particles/curves/view_axis.h"

#include "foundation/zorutils/vocabulary.h"

#include <algorithm>
#include <cfloat>

namespace ZORUtils {
namespace {

constexpr float greatestLogarithmicValue = 1e10f;

/// Leaves room for the sums and differences that editing makes of two numbers.
float keptFinite(float number) {
    constexpr float limit = 1e30f;
    return clampOrLow(number, -limit, limit);
}

} // namespace

float ViewAxis::valueAt(float coordinate) const {
    const float linear = keptFinite(origin + coordinate * scale);
    return logarithmic ? std::min(std::pow(10.0f, linear), greatestLogarithmicValue) : linear;
}

float ViewAxis::coordinateOf(float value) const {
    // Zero and negative values have no finite logarithm, so they count as the smallest normal
    // float.
    const float linear = logarithmic ? std::log10(std::max(value, FLT_MIN)) : value;
    return keptFinite((linear - origin) / scale);
}

ValueRange ViewAxis::range() const {
    // The scale may be negative, in which case the origin is the upper edge.
    const float low = std::min(origin, origin + scale);
    const float high = std::max(origin, origin + scale);
    return logarithmic ? ValueRange{std::pow(10.0f, low), std::pow(10.0f, high)} : ValueRange{low, high};
}

bool ViewAxis::isUsable() const {
    // A span close to the largest float can carry the far edge beyond it.
    return std::isfinite(origin) && std::isfinite(scale) && scale != 0.0f && std::isfinite(origin + scale);
}

void ViewAxis::place(float newOrigin, float newScale) {
    origin = newOrigin;
    scale = newScale;
    if (!isUsable()) *this = {.logarithmic = logarithmic};
}

void ViewAxis::setRange(ValueRange shown) {
    if (logarithmic) shown = {std::log10(shown.min), std::log10(shown.max)};
    place(shown.min, shown.max - shown.min);
}

void ViewAxis::fit(ValueRange extent) {
    auto& [low, high] = extent;
    // The negated test also catches a NaN ratio. Values from 2 to 8 have the middle 4 and are
    // shown from 4/3 to 12.
    if (logarithmic && !(high / low >= 10.0f)) {
        const float middle = std::sqrt(high * low);
        extent = {middle * (1.0f / 3.0f), middle * 3.0f};
    } else if (!logarithmic && !(high - low > std::abs(high) * 1e-5f)) {
        const auto margin = [](float value) { return std::abs(value) * 0.001f + 0.1f; };
        extent = {low - margin(low), high + margin(high)};
    }
    setRange(extent);
}

void ViewAxis::zoom(float factor, float pivot) {
    // Half the span around pivot 0.5 turns origin 0, scale 10 into origin 2.5, scale 5; the middle
    // stays at 5.
    const ViewAxis zoomed = {origin + (1.0f - factor) * scale * pivot, scale * factor, logarithmic};
    const float span = std::abs(zoomed.scale);
    const float leastSpan = std::max(std::abs(zoomed.origin) * 8.0f * FLT_EPSILON, 1.0f / largeFloat);
    // Only the limit in the direction of the zoom is tested, so a view that is already too wide
    // can still be narrowed.
    const bool goesTooFar = factor > 1.0f ? span > largeFloat : span < leastSpan;
    if (zoomed.isUsable() && !goesTooFar) *this = zoomed;
}

void ViewAxis::pan(float share) {
    const ViewAxis moved = {origin + share * scale, scale, logarithmic};
    if (moved.isUsable()) *this = moved;
}

bool ViewAxis::confine(ValueRange limits) {
    const ViewAxis before = *this;
    const float top = logarithmic ? std::log10(limits.max) : limits.max;
    if (!logarithmic && origin < limits.min)
        place(limits.min, std::min(scale, top - limits.min));
    else if (origin + scale > top)
        place(top - scale, scale);
    return *this != before;
}

} // namespace ZORUtils

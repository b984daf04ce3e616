/*
 * Keeps a diagram's values and geometry in step and translates between pixels and view
 * coordinates. Edits change one form, and `syncPoints` recomputes the other; `showChange` also
 * asks for a repaint. Synchronising to the curve is followed by sorting, which reads the fresh x
 * positions of the spline knots and reports the points that moved.
 */
#include "thinking_particles/editor/diagram_editor.h"

#include "foundation/zorutils/vocabulary.h"

#include <numeric>

namespace ZORUtils {
namespace {

/// Truncated, and small enough that differences of two still fit an int.
int toPixel(float coordinate, int extent) {
    constexpr float farAway = 1e9f;
    // Two results at opposite limits differ by 2e9, still below the largest 32-bit int,
    // 2147483647.
    return int(clampOrLow(coordinate * float(extent), -farAway, farAway));
}

} // namespace

bool DiagramEditor::setPointCount(int n) {
    if (!model.setPointCount(n)) return false;
    clearSelection();
    if (currentPoint() >= n) setCurrent(none);
    return true;
}

// Without `rebuild` the geometry stays behind until the next `syncPoints`. Rebuilding may also
// sort a spline, so doing it while points are still being set can shift later indices.
void DiagramEditor::setPoint(int i, Vec2f value, bool rebuild) {
    if (i < 0 || i >= pointCount()) return;
    model.values[i] = value;
    if (rebuild) syncPoints(Sync::toCurve);
}

void DiagramEditor::syncPoints(Sync direction) {
    if (direction == Sync::fromCurve) return model.syncFromCurve();
    model.syncToCurve();
    sortSplinePoints();
}

void DiagramEditor::sortSplinePoints() {
    if (!model.isSpline() || model.mode().has(DiagramMode::free)) return;
    if (std::ranges::is_sorted(model.splineX.knots, {}, &ZorSpline::Knot::v)) return;
    ZorArray<int> formerIndex;
    if (!formerIndex.setExactSize(pointCount())) return;
    std::iota(formerIndex.begin(), formerIndex.end(), 0);

    // The parent may change the points while it hears of a swap.
    const auto count = [&] { return std::min(pointCount(), formerIndex.count()); };
    // For x positions 3, 1, 2 the swaps give 1, 3, 2 and then 1, 2, 3. `formerIndex` ends as 1, 2,
    // 0, so all three points are announced. Points with equal x are not swapped with each other.
    for (int i = 0; i < count(); ++i) {
        for (int j = i + 1; j < count(); ++j) {
            if (model.position(i).x <= model.position(j).x) continue;
            model.swapPoints(i, j);
            std::swap(formerIndex[i], formerIndex[j]);
            followSwap(i, j);
        }
    }
    // Swapping leaves the spline coefficients out of date, so they are rebuilt before the parent
    // hears of the new order.
    model.syncToCurve();
    for (int i = 0; i < count(); ++i)
        if (formerIndex[i] != i) window.notify(DiagramEvent::pointChanged, i);
}

void DiagramEditor::updateSmoothFlags() {
    if (!model.isSpline()) model.curve.updateSmoothFlags();
}

void DiagramEditor::showChange(Sync direction) {
    syncPoints(direction);
    window.requestPaint();
}

void DiagramEditor::notifyView(Flags<ViewChange> change) {
    window.notify(DiagramEvent::viewChanged, change.bits());
}

void DiagramEditor::setRange(PlaneAxis axis, ValueRange range, bool notify, Sync direction) {
    model.view(axis).setRange(range);
    // The event precedes the recomputation, so a handler finds the new range with points that have
    // not followed yet.
    if (notify) notifyView(axis == PlaneAxis::x ? ViewChange::x : ViewChange::y);
    showChange(direction);
}

void DiagramEditor::fitInView() {
    model.fitView();
    notifyView({ViewChange::x, ViewChange::y});
    showChange(Sync::toCurve);
}

void DiagramEditor::applyYLimit() {
    // `confine` is true only when it moved the view. Without that test each paint would announce a
    // change and request another paint.
    if (!model.mode().has(DiagramMode::limitedY) || !model.viewY.confine(Diagram::yLimits)) return;
    notifyView(ViewChange::y);
    showChange(Sync::toCurve);
}

Vec2f DiagramEditor::viewPosition(PixelPoint at) const {
    const auto [width, height] = window.viewSize();
    // The y coordinate is not flipped, so pixels here count upwards from the bottom edge, as view
    // coordinates do.
    return {float(at.x) / float(width), float(at.y) / float(height)};
}

PixelPoint DiagramEditor::pointScreenPos(int i) const {
    const auto [width, height] = window.viewSize();
    const Vec2f position = model.position(i);
    return {toPixel(position.x, width), toPixel(position.y, height)};
}

int DiagramEditor::hitTest(PixelPoint at) const {
    if (!model.isEditable()) return none;
    const int current = currentPoint();
    const int reach = markRadius();
    for (int i = 0; i < pointCount(); ++i) {
        // Handles can be hit only while their own knot or one of its handles is current. Where
        // marks overlap, the lowest index wins.
        const bool isShown = model.isSpline() || Bezier::isKnot(i) ||
                             (current != none && Bezier::knotOf(i) == Bezier::knotOf(current));
        const PixelPoint offset = pointScreenPos(i) - at;
        if (isShown && std::abs(offset.x) <= reach && std::abs(offset.y) <= reach) return i;
    }
    return none;
}

bool DiagramEditor::hasCurrentKnot() const {
    return !model.isSpline() && model.isEditable() && Bezier::isKnot(currentPoint());
}

} // namespace ZORUtils

/*
 * Turns mouse presses, moves and wheel turns into changes of a diagram's points or view. A left
 * press ends the running gesture, then either sets a view drag in `viewDrag` or goes on to
 * `PointEditor`, and `moveMouse` follows whichever of the two is active. The model holds the
 * points twice, as values and as a curve in view coordinates. The `Sync` direction given to
 * `showChange` says which copy was altered, and the other is brought in step before the parent
 * hears of moved points.
 */
#include "foundation/zorutils/vocabulary.h"
#include "thinking_particles/editor/diagram_editor.h"

namespace ZORUtils {
namespace {

/// The width in pixels of the bands along the edges, where a drag scales an axis.
constexpr int margin = 18;
/// A point does not move while the cursor is within this many pixels of the press.
constexpr int dragThreshold = 3;
constexpr float zoomOutFactor = 1.125f;

// With an extent of 100 the bands are 0 to 17 and 83 to 99. Places outside the window, which a
// captured mouse can report, count as margin too.
bool isInMargin(int coordinate, int extent) {
    return coordinate < margin || coordinate > extent - margin;
}

/// Keeps the value under the cursor under it, and the one at the left or bottom edge at that edge.
void stretch(ViewAxis& axis, int& from, int to) {
    // Dragging from 50 to 100 gives a factor of 0.5. Both places are held at 1 or more, so the
    // factor stays finite and above 0 when the cursor reaches or passes the edge.
    axis.zoom(float(std::max(from, 1)) / float(std::max(to, 1)), 0.0f);
    from = to;
}

} // namespace

bool DiagramEditor::isInSideMargin(PixelPoint at) const {
    return isInMargin(at.x, window.viewSize().width);
}

bool DiagramEditor::isInTopOrBottomMargin(PixelPoint at) const {
    return isInMargin(at.y, window.viewSize().height);
}

// Points win over margins, so one near an edge can still be grabbed. A corner answers with the y
// axis alone, although `pressLeft` marks both axes there.
Grip DiagramEditor::gripAt(PixelPoint at) const {
    if (hitTest(at) != none) return Grip::point;
    if (isInSideMargin(at)) return Grip::yAxis;
    return isInTopOrBottomMargin(at) ? Grip::xAxis : Grip::nothing;
}

void DiagramEditor::pressLeft(PixelPoint at) {
    endGesture();
    const int previous = currentPoint();
    setCurrent(hitTest(at));
    if (currentPoint() == none) {
        viewDrag.set(ViewDrag::scaleY, isInSideMargin(at));
        viewDrag.set(ViewDrag::scaleX, isInTopOrBottomMargin(at));
    }
    if (viewDrag.any()) {
        anchor = at;
        window.captureMouse();
        return;
    }
    // Which handles can be hit depends on the point that was current before the press.
    setCurrent(previous);
    PointEditor::pressLeft(at);
}

void DiagramEditor::pressMiddle(PixelPoint at) {
    // A press while an axis is being scaled keeps that drag and starts no pan. With Control held,
    // it makes the values follow the view from here on.
    if (!viewDrag.hasAny({ViewDrag::scaleX, ViewDrag::scaleY})) {
        endGesture();
        viewDrag.set(ViewDrag::pan);
    }
    if (window.isControlKeyHeld() && !viewDrag.has(ViewDrag::movesValues)) {
        window.notify(DiagramEvent::transformBegins, 0);
        viewDrag.set(ViewDrag::movesValues);
    }
    anchor = at;
    window.captureMouse();
}

void DiagramEditor::releaseMiddle() {
    if (viewDrag.has(ViewDrag::movesValues)) window.notify(DiagramEvent::transformEnds, 0);
    viewDrag.clear({ViewDrag::pan, ViewDrag::movesValues});
    if (!viewDrag.any() && !isDraggingPoint() && !isDraggingBand()) window.releaseMouse();
}

void DiagramEditor::endGesture() {
    // The flags are emptied before the parent is told, so a call back into this method finds no
    // transform left to end.
    if (std::exchange(viewDrag, {}).has(ViewDrag::movesValues)) window.notify(DiagramEvent::transformEnds, 0);
    PointEditor::endGesture();
}

void DiagramEditor::doubleClick(PixelPoint at) {
    endGesture();
    setCurrent(hitTest(at));
    if (currentPoint() == none)
        addPoint(at);
    else
        editCurrentPoint();
}

void DiagramEditor::turnWheel(PixelPoint at, int delta) {
    const Vec2f pivot = viewPosition(at);
    if (pivot.x < 0.0f || pivot.x > 1.0f || pivot.y < 0.0f || pivot.y > 1.0f) return;
    const float factor = delta < 0 ? zoomOutFactor : 1.0f / zoomOutFactor;
    if (!isInSideMargin(at)) model.viewX.zoom(factor, pivot.x);
    if (!isInTopOrBottomMargin(at)) model.viewY.zoom(factor, pivot.y);

    // Without Control the values stay and the curve is recomputed for the new view. With Control
    // the curve keeps its place in the view and the values are recomputed from it.
    if (!window.isControlKeyHeld()) {
        notifyView({ViewChange::x, ViewChange::y});
        return showChange(Sync::toCurve);
    }
    notifyView({ViewChange::x, ViewChange::y, ViewChange::values});
    window.notify(DiagramEvent::transformBegins, 0);
    showChange(Sync::fromCurve);
    window.notify(DiagramEvent::transformEnds, 0);
}

void DiagramEditor::moveMouse(PixelPoint to) {
    PointEditor::moveMouse(to);
    if (isDraggingPoint())
        dragPoint(to);
    else
        dragView(to);
}

void DiagramEditor::dragPoint(PixelPoint to) {
    const PixelPoint travel = to - pressPos;
    // Measured from the press, not from the last move: 3 pixels leave the point alone, 4 along
    // either axis move it.
    if (std::abs(travel.x) <= dragThreshold && std::abs(travel.y) <= dragThreshold) return;
    // The points may have been replaced since the press.
    if (currentPoint() == none || !model.isEditable()) return;

    const Vec2f target = viewPosition(to + grabOffset);
    if (model.isSpline()) return dragSplinePoints(target);
    if (hasCurrentKnot()) return dragKnots(target);
    model.curve.movePoint(currentPoint(), target);
    showChange(Sync::fromCurve);
    window.notify(DiagramEvent::pointChanged, currentPoint());
}

void DiagramEditor::dragSplinePoints(Vec2f target) {
    ZorArray<Vec2f>& values = model.values;
    const int dragged = currentPoint();
    Vec2f value = model.valueAt(target);
    // Unless the mode lets points pass each other, x stops at the neighbours: between 2 and 5, a
    // target of 7 becomes 5.
    if (!model.mode().hasAny({DiagramMode::passesNeighbors, DiagramMode::free})) {
        if (dragged > 0) value.x = std::max(value.x, values[dragged - 1].x);
        if (dragged + 1 < pointCount()) value.x = std::min(value.x, values[dragged + 1].x);
    }

    Vec2f shift = value - values[dragged];
    // Each selected point narrows the one common shift, so the group keeps its shape. Were the
    // limits 0 and 1, points at 0.5 and 0.9 asked to rise by 0.3 would both rise by 0.1.
    if (model.mode().has(DiagramMode::limitedY)) {
        const auto [low, high] = Diagram::yLimits;
        for (int i = 0; i < pointCount(); ++i)
            if (isSelected(i)) shift.y = clampOrLow(shift.y, low - values[i].y, high - values[i].y);
    }
    // Typed or stored values can lie too far apart for one of them to travel the distance.
    for (int i = 0; i < pointCount(); ++i)
        if (isSelected(i) && !(values[i] + shift).isFinite()) return;
    // Starts after the whole selection has passed the check, so a refused shift leaves no point
    // moved.
    for (int i = 0; i < pointCount(); ++i)
        if (isSelected(i)) values[i] = values[i] + shift;

    showChange(Sync::toCurve);
    for (int i = 0; i < pointCount(); ++i)
        if (isSelected(i)) window.notify(DiagramEvent::pointChanged, i);
}

void DiagramEditor::dragKnots(Vec2f target) {
    Bezier& curve = model.curve;
    const auto forEachSelectedKnot = [this](auto action) {
        for (int knot = 1; knot < pointCount(); knot += Bezier::pointsPerKnot)
            if (isSelected(knot)) action(knot);
    };
    Vec2f shift = target - curve[currentPoint()];
    forEachSelectedKnot([&](int knot) {
        // A knot limits the shift if its neighbour in the direction of travel stays behind. With
        // knots 1 and 4 selected and 7 not, a move to the right is limited by 4 alone, as 1 and 4
        // keep their distance.
        const int ahead = knot + (shift.x > 0.0f ? Bezier::pointsPerKnot : -Bezier::pointsPerKnot);
        if (ahead >= 0 && ahead < pointCount() && !isSelected(ahead)) curve.limitKnotShift(knot, shift.x);
    });
    // Needs its own pass, since the shift is final only after the last selected knot has limited
    // it.
    forEachSelectedKnot([&](int knot) { curve.shiftKnot(knot, shift); });
    showChange(Sync::fromCurve);
    forEachSelectedKnot([&](int knot) { window.notify(DiagramEvent::pointChanged, knot); });
}

void DiagramEditor::dragView(PixelPoint to) {
    Flags<ViewChange> change;
    change.set(ViewChange::values, viewDrag.has(ViewDrag::movesValues));
    if (viewDrag.has(ViewDrag::scaleY) && !isInSideMargin(to)) {
        stretch(model.viewY, anchor.y, to.y);
        change.set(ViewChange::y);
    }
    if (viewDrag.has(ViewDrag::scaleX) && !isInTopOrBottomMargin(to)) {
        stretch(model.viewX, anchor.x, to.x);
        change.set(ViewChange::x);
    }
    if (viewDrag.has(ViewDrag::pan)) {
        // Reading the old anchor also sets the new one, so each move pans by its own step. Going
        // 20 pixels right in a view 200 wide gives a share of -0.1.
        const Vec2f share = viewPosition(std::exchange(anchor, to) - to);
        model.viewX.pan(share.x);
        model.viewY.pan(share.y);
        change.set({ViewChange::x, ViewChange::y});
    }
    if (!change.any()) return;
    notifyView(change);
    showChange(change.has(ViewChange::values) ? Sync::fromCurve : Sync::toCurve);
}

} // namespace ZORUtils

/*
 * Keeps the current point, the selection and the mouse gesture consistent while subclasses supply
 * the points. A left press starts a rubber band on empty ground, a drag on a point, or toggles a
 * point when Control is held; endGesture closes all of these. The current point and the selection
 * are separate states, so a point can be current without being selected.
 */
#include "thinking_particles/editor/point_editor.h"

namespace ZORUtils {

using enum PointEditor::SelectionState;

PointEditor::SelectionState PointEditor::selectionState(int i) const {
    return i >= 0 && i < selection.count() ? selection[i] : unselected;
}

void PointEditor::select(int i, SelectionState state) {
    if (i < 0 || state == selectionState(i)) return;
    // Only a state other than unselected gets this far beyond the end, so the list grows no more
    // than needed. If it cannot grow, the point stays unselected.
    if (i >= selection.count() && !(selection.reserveOrKeep(i + 1) && selection.setSize(i + 1, unselected)))
        return;
    selection[i] = state;
}

void PointEditor::clearSelection() {
    selection.truncate(0);
    // Left empty, the list means the same.
    (void)selection.setSize(pointCount(), unselected);
}

int PointEditor::selectedCount() const {
    // Points in an unfinished rubber band count as selected.
    return selection.count() - int(std::ranges::count(selection, unselected));
}

bool PointEditor::canDeleteSelected() const {
    // Refuses when every point is selected: of three points, two may go but not three. A current
    // point is enough when nothing is selected.
    return (current != none || selectedCount() > 0) && selectedCount() < pointCount();
}

bool PointEditor::canEditMark() const {
    return selectedCount() == 1;
}

void PointEditor::setCurrent(int i) {
    // The new value is stored before the parent hears of it, and setting the same point again
    // sends nothing.
    if (std::exchange(current, i) != i) window.notify(DiagramEvent::currentChanged, i);
}

void PointEditor::followSwap(int i, int j) {
    const SelectionState first = selectionState(i);
    select(i, selectionState(j));
    select(j, first);
    // The sum minus one index gives the other: with 2 and 5 swapped, a current point 2 becomes 5.
    if (current == i || current == j) setCurrent(i + j - current);
}

void PointEditor::pressLeft(PixelPoint at) {
    // Ends a gesture whose button release never arrived. It also lets go of the capture, so it
    // must precede captureMouse.
    endGesture();
    setCurrent(hitTest(at));
    window.captureMouse();
    window.requestPaint();
    pressPos = at;
    if (current == none) {
        mouseMode = MouseMode::band;
        if (!window.isControlKeyHeld()) clearSelection();
    } else if (window.isControlKeyHeld()) {
        toggleCurrent();
    } else {
        beginPointDrag();
    }
}

void PointEditor::toggleCurrent() {
    const bool wasSelected = isSelected(current);
    select(current, wasSelected ? unselected : selected);
    if (wasSelected) setCurrent(none);
}

void PointEditor::beginPointDrag() {
    // Pressing a point that is already selected keeps the rest of the selection; pressing another
    // replaces it.
    if (!isSelected(current)) {
        clearSelection();
        select(current);
    }
    mouseMode = MouseMode::pointDrag;
    // With the cursor at x = 100 and the point at 103 the offset is 3. Adding it to later cursor
    // positions keeps the point from jumping to the cursor.
    grabOffset = pointScreenPos(current) - pressPos;
    window.notify(DiagramEvent::gestureBegins, current);
}

void PointEditor::pressRight(PixelPoint at) {
    endGesture();
    clickPos = at;
    const int previous = current;
    setCurrent(hitTest(at));
    if (current != previous) window.requestPaint();
}

void PointEditor::moveMouse(PixelPoint to) {
    if (mouseMode != MouseMode::band) return;
    for (int i = 0; i < pointCount(); ++i) {
        // Band states are worked out anew at each move, so a point that the band leaves is
        // dropped, while points selected earlier stay.
        if (selectionState(i) != selected)
            select(i, containsPoint(pressPos, to, pointScreenPos(i)) ? inBand : unselected);
    }
    window.requestPaint();
}

void PointEditor::endGesture() {
    // The mode goes idle first, because notify and releaseMouse can lead back here, and the second
    // call must not end the gesture twice.
    const MouseMode ended = std::exchange(mouseMode, MouseMode::idle);
    if (ended == MouseMode::band) {
        std::ranges::replace(selection, inBand, selected);
        window.requestPaint();
    } else if (ended == MouseMode::pointDrag) {
        window.notify(DiagramEvent::gestureEnds, current);
    }
    window.releaseMouse();
}

} // namespace ZORUtils

/*
 * Carries out the editor's menu commands: adding, deleting and editing points, smoothing knots,
 * and saving and loading curves. A command changes the model, brings values and geometry back in
 * step where needed, and tells the parent through `window.notify`. Handlers and dialogs can change
 * the points meanwhile, so indices are checked or read again afterwards.
 */
#include "foundation/os/file.h"
#include "foundation/ruxutils/text.h"
#include "foundation/zorutils/ui/message_box.h"
#include "thinking_particles/curves/curve_file.h"
#include "thinking_particles/editor/diagram_editor.h"

#include <cstdio>

namespace ZORUtils {
namespace {

/// The indices that go with `DiagramEvent::pointsReplaced`.
constexpr int cleared = 0;
constexpr int loaded = 1;

/// Room for the longest path of the file dialogs in UTF-8.
constexpr int pathCapacity = 1024;

} // namespace

void DiagramEditor::runCommand(EditorCommand command) {
    switch (command) {
    case EditorCommand::deleteSelected: return deleteSelected();
    case EditorCommand::fitInView: return fitInView();
    case EditorCommand::clear: return clear();
    case EditorCommand::editMark: return editCurrentPoint();
    case EditorCommand::addMark: return addPoint(clickPos);
    case EditorCommand::save: return save();
    case EditorCommand::load: return load();
    case EditorCommand::smooth: return toggleSmooth();
    case EditorCommand::markSize: return; // The window keeps that setting.
    }
}

void DiagramEditor::addPoint(PixelPoint at) {
    const std::optional<int> added = model.addPoint(viewPosition(at));
    window.requestPaint();
    if (added) window.notify(DiagramEvent::pointAdded, *added);
    setCurrent(none);
    clearSelection();
    // The parent has just heard of the point and may have removed points in response, so the index
    // is checked again before use.
    if (!added || *added >= pointCount()) return;
    setCurrent(*added);
    select(*added);
    // Only now that the parent has the new point can it make sense of points that change places.
    sortSplinePoints();
}

void DiagramEditor::deleteSelected() {
    if (currentPoint() == none && !hasSelectionStates()) return;
    const bool mayDelete =
        model.isSpline() ? pointCount() > 1 : hasCurrentKnot() && model.curve.knotCount() > 1;
    if (!mayDelete) return;

    window.notify(DiagramEvent::gestureBegins, 0);
    // Going downwards keeps the lower indices valid, both for the selection and for a parent that
    // repeats the deletions one by one. Deleting 4 and then 2 needs no correction; deleting 2
    // first would move point 4 to 3.
    for (int i = pointCount() - 1; i >= 0; --i) {
        // A selected handle is passed over, since handles go only with their knot.
        if (!isSelected(i) || !(model.isSpline() || Bezier::isKnot(i))) continue;
        model.removePoint(i);
        window.notify(DiagramEvent::pointDeleted, i);
    }
    clearSelection();
    window.notify(DiagramEvent::gestureEnds, 0);
    setCurrent(none);
    showChange(Sync::toCurve);
}

void DiagramEditor::clear() {
    setCurrent(none);
    if (!setPointCount(model.isSpline() ? 2 : Bezier::pointsPerKnot)) return;
    for (int i = 0; i < pointCount(); ++i) {
        // The points get x = 1, 2 and so on at the height 0.5. `fitInView` then derives their view
        // coordinates from these values.
        model.values[i] = {float(i + 1), 0.5f};
        if (!model.isSpline()) model.curve.points[i] = {};
    }
    fitInView();
    window.notify(DiagramEvent::pointsReplaced, cleared);
    notifyView({});
}

void DiagramEditor::editCurrentPoint() {
    if (currentPoint() == none || !model.isEditable()) return;
    Vec2f value = model.values[currentPoint()];
    char text[256];
    RuxUtils::safeSnprintf(text, sizeof(text), "x=%f y=%f", value.x, value.y);
    if (!window.askText("Coordinates", text)) return;
    // The scan writes into a local copy, so input with a missing number, or a value without a
    // place on the axes, leaves the point as it was.
    if (std::sscanf(text, "x=%f y=%f", &value.x, &value.y) != 2 || !model.canShow(value)) {
        showMessageBox("Invalid input", MessageKind::error);
        return;
    }

    // The points may have been replaced while the user typed.
    if (currentPoint() == none) return;
    if (model.isSpline()) {
        model.values[currentPoint()] = value;
        showChange(Sync::toCurve);
    } else {
        // A Bezier point moves in view coordinates, because moving it can carry a linked handle
        // along. All values are then recomputed from the geometry.
        model.curve.movePoint(currentPoint(), model.positionOf(value));
        showChange(Sync::fromCurve);
    }
    // The index is read only now, since sorting a spline may have given the point another place.
    window.notify(DiagramEvent::pointEdited, currentPoint());
}

void DiagramEditor::toggleSmooth() {
    if (!hasCurrentKnot()) return;
    Bezier& curve = model.curve;
    const int knot = currentPoint();
    curve.setSmooth(knot, !curve.isSmooth(knot));
    // Switching smoothness off moves no point, so it needs neither a repaint nor an event.
    if (!curve.isSmooth(knot)) return;
    // Moving the in-handle nowhere makes the out-handle its mirror image.
    curve.movePoint(knot - 1, curve[knot - 1]);
    showChange(Sync::fromCurve);
    window.notify(DiagramEvent::pointEdited, knot);
}

void DiagramEditor::save() {
    char path[pathCapacity] = {};
    if (!window.askCurvePath(FileUse::save, path)) return;
    std::FILE* file = os::openFile(path, "wb");
    const bool isWritten = file && writeCurveFile(file, model);
    // The file is closed even after a failed write. The result of closing counts too, because
    // buffered data may reach the disk only then.
    const bool isClosed = file && std::fclose(file) == 0;
    if (!isWritten || !isClosed) showMessageBox("Diagram control: Can't write to file", MessageKind::error);
}

void DiagramEditor::load() {
    char path[pathCapacity] = {};
    if (!window.askCurvePath(FileUse::load, path)) return;
    std::FILE* file = os::openFile(path, "rb");
    const bool isRead = file && readCurveFile(file, model);
    // Once a file was opened, the selection goes and a repaint follows even if reading failed. The
    // parent hears only of a successful load.
    if (file) {
        std::fclose(file);
        clearSelection();
        window.requestPaint();
    }
    if (!isRead) {
        showMessageBox("Diagram control: Invalid file", MessageKind::error);
        return;
    }
    setCurrent(none);
    window.notify(DiagramEvent::pointsReplaced, loaded);
    notifyView({});
}

} // namespace ZORUtils

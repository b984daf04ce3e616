/*
 * Copies curve points between an editor and a Point3 table in the host's parameter block. `store`
 * runs after the editor has changed and writes the entries that the event touched, or the whole
 * table after a load, a clear or a transform; `showIn` goes the other way. Drags and deletions
 * must lie between `beginGesture` and `endGesture`, since `store` only names them in the shared
 * `undoLabel`. The other edits open a step of their own.
 */
#include "thinking_particles/editor/diagram_table.h"

#include "platform/host/hold.h"

namespace ZORUtils {
namespace {

class UndoStep {
public:
    explicit UndoStep(const char16_t* label) : label(label) { theHold().Begin(); }
    // A copy would accept the same step a second time when it is destroyed.
    UndoStep(const UndoStep&) = delete;
    ~UndoStep() { theHold().Accept(label); }

private:
    const char16_t* label;
};

/// The entries that change together with a point: itself, or in Bezier mode its whole triplet.
struct PointGroup {
    // In Bezier mode index 5 gives the entries 3 to 5: a handle, the knot 4 and its other handle.
    // `size` must stay declared first, since the other two are computed from it.
    PointGroup(const Diagram& diagram, int index)
        : size(diagram.isSpline() ? 1 : Bezier::pointsPerKnot), begin(index / size * size),
          end(begin + size) {}

    int size;
    int begin;
    int end;
};

} // namespace

void DiagramTable::beginGesture() {
    // Static, because the manager makes a new `DiagramTable` for each notification while the
    // gesture goes on.
    undoLabel = u"";
    theHold().Begin();
}

void DiagramTable::endGesture() {
    theHold().Accept(undoLabel);
}

void DiagramTable::store(const Diagram& diagram, DiagramEvent event, int index) {
    if (index < 0) return;
    const auto writing = beginWriting();
    switch (event) {
    case DiagramEvent::pointChanged: undoLabel = u"Diagram: drag"; return writePoint(diagram, index);
    case DiagramEvent::pointDeleted: undoLabel = u"Diagram: Delete"; return deletePoint(diagram, index);
    case DiagramEvent::pointAdded: return insertPoint(diagram, index);
    case DiagramEvent::pointEdited: {
        const UndoStep step(u"Diagram: numeric edit");
        return writePoint(diagram, index);
    }
    case DiagramEvent::pointsReplaced: {
        const UndoStep step(index != 0 ? u"Load points" : u"Clear points");
        return writeAllPoints(diagram, true);
    }
    // The moved values are written once, at the end, so a whole transform is a single undo step.
    // The number of points is unchanged.
    case DiagramEvent::transformEnds: {
        const UndoStep step(u"Transform points");
        return writeAllPoints(diagram, false);
    }
    default: return;
    }
}

void DiagramTable::writePoints(const Diagram& diagram, int begin, int end) {
    end = std::min({end, diagram.pointCount(), block.count(param)});
    // `insertPoint` passes a negative begin when the new knot is the first one.
    for (int i = std::max(begin, 0); i < end; ++i)
        block.setPoint3(param, time, {diagram.values[i].x, diagram.values[i].y, 0.0f}, i);
}

void DiagramTable::writePoint(const Diagram& diagram, int index) {
    const PointGroup group(diagram, index);
    writePoints(diagram, group.begin, group.end);
}

void DiagramTable::writeAllPoints(const Diagram& diagram, bool resize) {
    if (resize) {
        // Emptying the table drops the animation of its old entries.
        block.setCount(param, 0);
        block.setCount(param, diagram.pointCount());
    }
    writePoints(diagram, 0, diagram.pointCount());
}

void DiagramTable::insertPoint(const Diagram& diagram, int index) {
    const PointGroup group(diagram, index);
    // The diagram already has the new point and the table does not. Checking before the step is
    // opened means that a refused insertion leaves no undo step behind.
    if (group.end > diagram.pointCount() || group.begin > block.count(param)) return;
    const UndoStep step(u"Diagram: add point");
    block.insertEntries(param, group.begin, group.size);
    // A new knot may have shortened the handles of its neighbours.
    const int neighbors = diagram.isSpline() ? 0 : group.size;
    // For a new knot 4 this writes the entries 0 to 8, its own triplet and one on each side.
    writePoints(diagram, group.begin - neighbors, group.end + neighbors);
}

void DiagramTable::deletePoint(const Diagram& diagram, int index) {
    const PointGroup group(diagram, index);
    // The point is already gone from the diagram, so only the table's count can tell whether the
    // entries exist.
    if (group.end <= block.count(param)) block.deleteEntries(param, group.begin, group.size);
}

void DiagramTable::showIn(DiagramEditor& editor, bool isFirstTime) const {
    if (isWriting) return;
    if (isFirstTime) {
        constexpr ValueRange untilFitted = {1.0f, 2.0f};
        editor.setRange(PlaneAxis::x, untilFitted);
        editor.setRange(PlaneAxis::y, untilFitted);
    }
    const int count = block.count(param);
    // If the editor cannot take the new count, it returns before any point is copied.
    if (count != editor.pointCount() && !editor.setPointCount(count)) return;
    for (int i = 0; i < count; ++i) {
        const Point3 entry = block.getPoint3(param, time, i);
        editor.setPoint(i, {entry.x, entry.y});
    }
    editor.syncPoints(Sync::toCurve);
    if (isFirstTime) {
        // Needs the loaded points, so it comes last; it replaces the provisional range set above.
        // Later calls leave the user's view alone.
        editor.fitInView();
        editor.updateSmoothFlags();
    }
}

} // namespace ZORUtils

#pragma once

#include "foundation/zorutils/array.h"
#include "thinking_particles/editor/editor_window.h"

namespace ZORUtils {

/// The editing that does not depend on what the points mean: the current point, the selection and its
/// rubber band, and the beginning and end of a drag.
class PointEditor {
public:
    static constexpr int none = -1;

    enum class SelectionState : uint8_t { unselected, selected, inBand };

    /// A mark's diameter in pixels.
    int markSize = 9;

    explicit PointEditor(EditorWindow& shownIn) : window(shownIn) {}
    PointEditor(const PointEditor&) = delete;
    virtual ~PointEditor() = default;

    /// The point under the cursor, or `none`.
    virtual int hitTest(PixelPoint at) const = 0;
    virtual int pointCount() const = 0;
    virtual PixelPoint pointScreenPos(int i) const = 0;
    virtual void fitInView() = 0;

    /// In whole pixels, for drawing a mark and for hitting it.
    int markRadius() const { return markSize / 2; }

    /// The point that the last click picked, or `none`. It need not be selected.
    int currentPoint() const { return current; }
    SelectionState selectionState(int i) const;
    bool isSelected(int i) const { return selectionState(i) != SelectionState::unselected; }
    void clearSelection();
    bool canDeleteSelected() const;
    bool canEditMark() const;

    bool isDraggingPoint() const { return mouseMode == MouseMode::pointDrag; }
    bool isDraggingBand() const { return mouseMode == MouseMode::band; }
    /// The rubber band's fixed corner.
    PixelPoint bandCorner() const { return pressPos; }

    virtual void pressLeft(PixelPoint at);
    /// Picks the point that the context menu will be about.
    void pressRight(PixelPoint at);
    virtual void moveMouse(PixelPoint to);
    /// Finishes whatever the mouse is doing and lets go of it: when a button goes up, when the capture is
    /// lost, and before any other press.
    virtual void endGesture();

protected:
    EditorWindow& window;
    /// Where the left button last went down, and where the context menu last opened.
    PixelPoint pressPos;
    PixelPoint clickPos;
    /// From the cursor to the point being dragged.
    PixelPoint grabOffset;

    void setCurrent(int i);
    void select(int i, SelectionState state = SelectionState::selected);
    bool hasSelectionStates() const { return !selection.empty(); }
    /// Keeps the selection and the current point with two points that change places.
    void followSwap(int i, int j);

private:
    enum class MouseMode { idle, band, pointDrag };

    MouseMode mouseMode = MouseMode::idle;
    int current = none;
    /// May be shorter than the point list; the points beyond it are not selected.
    ZorArray<SelectionState> selection;

    int selectedCount() const;
    void toggleCurrent();
    void beginPointDrag();
};

} // namespace ZORUtils

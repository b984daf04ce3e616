#pragma once

#include "thinking_particles/curves/diagram.h"
#include "thinking_particles/editor/point_editor.h"

namespace ZORUtils {

/// Which of a diagram's two forms is recomputed from the other.
enum class Sync {
    toCurve,   ///< The values stay, and the view moves over them.
    fromCurve, ///< The picture stays, and the values follow the view.
};

/// What a press at some place would take hold of.
enum class Grip { nothing, point, xAxis, yAxis };

/// Everything that a curve control does short of being a window: its commands, its mouse gestures and
/// the events that announce each change.
class DiagramEditor final : public PointEditor {
public:
    using PointEditor::PointEditor;

    const Diagram& diagram() const { return model; }
    /// For a new control, which has no points yet.
    void setMode(RuxUtils::Flags<DiagramMode> mode) { model.setMode(mode); }

    // To load stored points: set their count, set each one, and synchronise to the curve.

    /// Clears the selection. False, with nothing changed, when memory runs out.
    [[nodiscard]] bool setPointCount(int n);
    /// An index out of range is ignored.
    void setPoint(int i, Vec2f value, bool rebuild = false);
    /// Going to the curve also sorts the points of a spline, and announces those that moved.
    void syncPoints(Sync direction);
    /// Derives the knots' smooth flags, which stored points lack, from their handles.
    void updateSmoothFlags();

    ValueRange getRange(PlaneAxis axis) const { return model.view(axis).range(); }
    void setRange(PlaneAxis axis, ValueRange range, bool notify = false, Sync direction = Sync::toCurve);
    void fitInView() override;
    /// In `DiagramMode::limitedY`, brings the view within the limits. Painting does this first.
    void applyYLimit();

    int pointCount() const override { return model.pointCount(); }
    PixelPoint pointScreenPos(int i) const override;
    int hitTest(PixelPoint at) const override;
    Grip gripAt(PixelPoint at) const;
    /// Whether the current point is a knot of a Bezier curve.
    bool hasCurrentKnot() const;

    void runCommand(EditorCommand command);
    void addPoint(PixelPoint at);
    void deleteSelected();

    void pressLeft(PixelPoint at) override;
    void pressMiddle(PixelPoint at);
    /// Ends a pan and the values' following of the view; a drag in a margin goes on.
    void releaseMiddle();
    void doubleClick(PixelPoint at);
    void moveMouse(PixelPoint to) override;
    /// One step in for a delta of 0 or more, one step out for a negative one.
    void turnWheel(PixelPoint at, int delta);
    void endGesture() override;

private:
    /// A drag that changes the view.
    enum class ViewDrag : int32_t { pan = 1, scaleX = 2, scaleY = 4, movesValues = 8 };

    Diagram model;
    RuxUtils::Flags<ViewDrag> viewDrag;
    /// Where the cursor was when that drag last took effect.
    PixelPoint anchor;

    Vec2f viewPosition(PixelPoint at) const;
    bool isInSideMargin(PixelPoint at) const;
    bool isInTopOrBottomMargin(PixelPoint at) const;
    void notifyView(RuxUtils::Flags<ViewChange> change);
    void showChange(Sync direction);
    void sortSplinePoints();

    void clear();
    void editCurrentPoint();
    void toggleSmooth();
    void save();
    void load();

    void dragPoint(PixelPoint to);
    void dragSplinePoints(Vec2f target);
    void dragKnots(Vec2f target);
    void dragView(PixelPoint to);
};

} // namespace ZORUtils

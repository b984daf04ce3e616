#pragma once

#include "thinking_particles/curves/bezier.h"
#include "thinking_particles/curves/spline.h"
#include "thinking_particles/curves/view_axis.h"

#include <array>
#include <optional>

namespace ZORUtils {

/// The low half of a curve control's window style, which curve files store too.
enum class DiagramMode : uint16_t {
    passesNeighbors = 0x0001, ///< A dragged spline point is not held between its neighbours.
    free = 0x0002,            ///< The points are not kept in x order, and new ones go to the end.
    monotone = 0x0004,        ///< The y spline does not overshoot, and both splines end at their ends.
    logarithmicX = 0x0008,
    logarithmicY = 0x0010,
    stopsAtEnds = 0x0020, ///< The x spline does not extrapolate.
    limitedY = 0x0100,    ///< The view and dragged spline points stay within `Diagram::yLimits`.
    spline = 0x0200,      ///< The curve is a pair of splines, not a Bezier curve.
};

/// A curve and the view onto it. The points exist twice, and equally often: as `values` in the user's
/// units, and in view coordinates in `curve` or, in spline mode, in the two splines.
class Diagram {
public:
    static constexpr ValueRange yLimits = {-0.1f, 1.1f};

    ViewAxis viewX;
    ViewAxis viewY;
    /// Travels through curve files, and has no other use.
    std::array<float, 4> reserved = {1.0f, 1.0f, 0.0625f, 0.25f};
    /// In spline mode it keeps its last points, which only travel through curve files.
    Bezier curve;
    ZorSpline splineX;
    ZorSpline splineY;
    ZorArray<Vec2f> values;

    Diagram() { setMode({}); }

    RuxUtils::Flags<DiagramMode> mode() const { return modeFlags; }
    /// To change between Bezier and spline mode, also give the new geometry its points.
    void setMode(RuxUtils::Flags<DiagramMode> flags);
    bool isSpline() const { return modeFlags.has(DiagramMode::spline); }
    /// False for a Bezier curve that is not made of triplets, as when its table came from spline mode.
    bool isEditable() const { return isSpline() || curve.hasWholeTriplets(); }

    /// The values at the left and bottom edges, and the spans across the view; in decades on a
    /// logarithmic axis.
    Vec2f viewOrigin() const { return {viewX.origin, viewY.origin}; }
    Vec2f viewScale() const { return {viewX.scale, viewY.scale}; }
    ViewAxis& view(PlaneAxis axis) { return axis == PlaneAxis::x ? viewX : viewY; }
    const ViewAxis& view(PlaneAxis axis) const { return axis == PlaneAxis::x ? viewX : viewY; }
    Vec2f valueAt(Vec2f position) const { return {viewX.valueAt(position.x), viewY.valueAt(position.y)}; }
    Vec2f positionOf(Vec2f value) const { return {viewX.coordinateOf(value.x), viewY.coordinateOf(value.y)}; }
    /// Whether the value is finite and has a place on both axes.
    bool canShow(Vec2f value) const;
    /// Fits the view to the values. Without any, the view stays.
    void fitView();

    int pointCount() const { return values.count(); }
    /// Point `i` in view coordinates.
    Vec2f position(int i) const;
    /// False, with nothing changed, when memory runs out.
    [[nodiscard]] bool setPointCount(int n);
    /// Adds a point, in Bezier mode a knot, where the mode wants it. Returns its index, or nothing when
    /// the curve takes no point or memory runs out.
    std::optional<int> addPoint(Vec2f position);
    /// Removes a point; in Bezier mode `i` is a knot, and its handles go too.
    void removePoint(int i);
    /// Spline mode only. The splines need building afterwards.
    void swapPoints(int i, int j);

    /// Recomputes the values from the geometry, so that they follow the view.
    void syncFromCurve();
    /// Recomputes the geometry from the values, so that the view moves over them.
    void syncToCurve();

private:
    RuxUtils::Flags<DiagramMode> modeFlags;

    std::optional<int> addKnot(Vec2f position);
    std::optional<int> addSplinePoint(Vec2f position);
    void buildSplines();
};

} // namespace ZORUtils

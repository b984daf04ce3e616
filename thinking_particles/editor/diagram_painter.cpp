/*
 * Paints a diagram in layers, from the background up to the marks, reading the editor without
 * changing it. `paintDiagram` draws what both modes share and then hands over to the spline or the
 * Bezier painter. Curves and marks are given in view coordinates, where 0 to 1 spans the canvas,
 * and curves are drawn as chains of short straight lines.
 */
#include "thinking_particles/editor/diagram_painter.h"

#include "thinking_particles/editor/diagram_grid.h"

namespace ZORUtils {
namespace {

constexpr PixelColor enabledBackground = 0xFFFFFF;
constexpr PixelColor disabledBackground = 0x505050;
constexpr PixelColor curveColor = 0xFF0000;
constexpr PixelColor handleLineColor = 0x808080;
constexpr PixelColor pickedMarkColor = 0xFF00FF;
constexpr PixelColor knotColor = 0x0000FF;
constexpr PixelColor currentHandleColor = 0xFF8000;
constexpr PixelColor otherHandleColor = 0x008000;

void drawFreeSpline(Raster& canvas, const Diagram& diagram) {
    constexpr int64_t samplesPerSegment = 10;
    canvas.pen = diagram.position(0);
    // Three points give k from 0 to 20 and u from 0 to 2. The count is 64 bits wide, so a long
    // table cannot overflow it.
    for (int64_t k = 0; k <= (diagram.pointCount() - 1) * samplesPerSegment; ++k) {
        const float u = float(k) / samplesPerSegment;
        canvas.lineTo({diagram.splineX.evaluate(u), diagram.splineY.evaluate(u)}, curveColor);
    }
}

void drawSortedSpline(Raster& canvas, const Diagram& diagram) {
    // Looks up the parameter for a given x, so the curve has one y for each x. `drawFreeSpline`
    // runs over the parameter instead, and its curve may turn back.
    const auto pointAt = [&](float x) {
        return Vec2f{x, diagram.splineY.evaluate(diagram.splineX.parameterAt(x))};
    };
    const int steps = canvas.size().height - 1;
    canvas.pen = pointAt(0.0f);
    for (int k = 1; k <= steps; ++k) canvas.lineTo(pointAt(float(k) / float(steps)), curveColor);
}

void drawBezier(Raster& canvas, const Bezier& curve) {
    constexpr int64_t samplesPerSegment = 50;
    // In lengths of the outer handles, enough for the end lines to leave the view.
    constexpr float endLineLength = 1000.0f;
    canvas.pen = curve.pointAtParameter(-endLineLength);
    // With 2 knots the samples go from 0 to 1.98 in steps of 0.02, and one long line then leads to
    // 1002.
    for (int64_t k = 0; k < curve.knotCount() * samplesPerSegment; ++k)
        canvas.lineTo(curve.pointAtParameter(float(k) / samplesPerSegment), curveColor);
    canvas.lineTo(curve.pointAtParameter(float(curve.knotCount()) + endLineLength), curveColor);
}

void drawMark(Raster& canvas, const DiagramEditor& editor, int i, PixelColor color) {
    const auto radius = float(editor.markRadius());
    const auto [width, height] = canvas.size();
    // Each radius is divided by its own extent, so that the mark is round in pixels: 4 pixels on a
    // 400 by 200 canvas become 0.01 and 0.02.
    canvas.fillEllipse(editor.diagram().position(i), {radius / float(width), radius / float(height)}, color);
}

void drawPickableMark(Raster& canvas, const DiagramEditor& editor, int i, PixelColor plainColor) {
    const bool isPicked = editor.isSelected(i) || i == editor.currentPoint();
    drawMark(canvas, editor, i, isPicked ? pickedMarkColor : plainColor);
}

void paintSplineMode(Raster& canvas, const DiagramEditor& editor, PixelColor markColor) {
    const Diagram& diagram = editor.diagram();
    if (diagram.mode().has(DiagramMode::free))
        drawFreeSpline(canvas, diagram);
    else
        drawSortedSpline(canvas, diagram);
    for (int i = 0; i < diagram.pointCount(); ++i) drawPickableMark(canvas, editor, i, markColor);
}

void paintBezierMode(Raster& canvas, const DiagramEditor& editor) {
    const Bezier& curve = editor.diagram().curve;
    const int current = editor.currentPoint();
    const int currentKnot = Bezier::knotOf(current);
    // Without a current point these indices mean nothing, but the span below is then empty and
    // they are not read.
    const int bothHandles[] = {currentKnot + 1, currentKnot - 1};
    // A parent that paints while it hears of a deletion finds the current point gone.
    const bool hasCurrent = current != PointEditor::none && current < curve.count();
    const std::span<const int> handles(bothHandles, hasCurrent ? 2 : 0);

    drawBezier(canvas, curve);
    // Lines come before marks so that they end beneath them, and the handles' marks come last so
    // that a knot cannot hide them.
    for (const int handle : handles) canvas.drawLine(curve[currentKnot], curve[handle], handleLineColor);
    for (int knot = 1; knot < curve.count(); knot += Bezier::pointsPerKnot)
        drawPickableMark(canvas, editor, knot, knotColor);
    for (const int handle : handles)
        drawMark(canvas, editor, handle, handle == current ? currentHandleColor : otherHandleColor);
}

} // namespace

void paintDiagram(Raster& canvas, const DiagramEditor& editor, const PaintSettings& settings) {
    if (!canvas.hasPixels()) return;
    const Diagram& diagram = editor.diagram();
    canvas.fill(settings.enabled ? enabledBackground : disabledBackground);
    for (const PlaneAxis axis : planeAxes) drawGrid(canvas, diagram.view(axis), axis);
    // Follows both grids, because a rule adds its grey with wrap-around and would turn the black
    // line light where they cross.
    for (const PlaneAxis axis : planeAxes) drawZeroLine(canvas, diagram.view(axis), axis);
    if (editor.isDraggingBand()) canvas.drawDashedRect(editor.bandCorner(), settings.cursor);

    // The spline and Bezier painters rely on at least one point, as they start from the first
    // without looking.
    if (diagram.pointCount() == 0 || !diagram.isEditable()) return;
    if (diagram.isSpline())
        paintSplineMode(canvas, editor, settings.splineMarkColor);
    else
        paintBezierMode(canvas, editor);
}

} // namespace ZORUtils

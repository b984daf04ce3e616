/*
 * Paints an editor into a memory canvas and checks single pixels and the recorded label texts.
 * StoredEditor supplies the curve, the view and the selection, and the paint options stand for
 * what a window would pass in, such as the cursor. The expected pixels follow from the range set
 * for each axis on a canvas of 150 by 100 pixels. Editor positions count y upwards, so colorAt
 * turns them into canvas rows first.
 */
#include "tests/support/stored_editor.h"

#include <gtest/gtest.h>

namespace {

using namespace ZORUtils;
using test::MemoryCanvas;
using test::StoredEditor;
using Labels = std::vector<std::string>;

// Colours hold red in the lowest byte and blue in the third.
constexpr PixelColor blue = 0xFF0000;
constexpr PixelColor magenta = 0xFF00FF;

/// The darkest red within a column of `x`, in a row that no horizontal line crosses.
int darkestNear(const MemoryCanvas& canvas, int x) {
    return std::min({canvas.redAt(x - 1, 52), canvas.redAt(x, 52), canvas.redAt(x + 1, 52)});
}

Labels labelsAlongX(const MemoryCanvas& canvas) {
    Labels labels;
    // Texts that start at x = 0 are left out, as they belong to the y axis.
    for (const auto& [at, text] : canvas.texts)
        if (at.x > 0) labels.push_back(text);
    return labels;
}

PixelColor colorAt(const MemoryCanvas& canvas, PixelPoint at) {
    return canvas.at(at.x, canvas.rowOf(at.y));
}

bool isBlueNear(const MemoryCanvas& canvas, PixelPoint at) {
    return std::ranges::any_of(std::array{-1, 0, 1}, [&](int dy) {
        const PixelColor color = colorAt(canvas, {at.x, at.y + dy});
        // Blue must exceed red by more than 100, so a smoothed edge of the curve counts, but
        // white, grey and magenta do not.
        return (color & blue) >> 16 > (color & 0xFF) + 100;
    });
}

TEST(DiagramPainter, DarkensGridLinesByTheirSpacing) {
    StoredEditor bench({}, DiagramMode::monotone);
    MemoryCanvas canvas(StoredEditor::size);
    bench.paint(canvas);
    EXPECT_EQ(darkestNear(canvas, 4), 255);
    EXPECT_EQ(darkestNear(canvas, 8), 252);
    EXPECT_EQ(darkestNear(canvas, 15), 248);
    EXPECT_EQ(darkestNear(canvas, 75), 218);
    EXPECT_EQ(canvas.at(0, 52), 0u);
    EXPECT_EQ(canvas.at(4, 99), 0u);

    // The same line takes 37 off the background in both states: 255 becomes 218, and the disabled
    // 80 becomes 43.
    bench.paint(canvas, {.enabled = false});
    EXPECT_EQ(darkestNear(canvas, 75), 0x50 - 37);
}

TEST(DiagramPainter, LabelsTheLinesThatHaveRoom) {
    // Covers shortening to K and M, and the spacing of a logarithmic axis: powers of ten across
    // several decades, multiples of ten within a narrow range.
    const struct {
        Flags<DiagramMode> mode;
        ValueRange range;
        Labels labels;
    } cases[] = {{{}, {0, 1}, {"0  ", "0.5  "}},
                 {{}, {-1200, 1200}, {"-1000  ", "0  ", "1.0K  "}},
                 {{}, {510e3f, 790e3f}, {"0.6M  ", "0.7M  "}},
                 {DiagramMode::logarithmicX, {0.5f, 200}, {"1  ", "10  ", "100  "}},
                 {DiagramMode::logarithmicX, {15, 45}, {"20  ", "30  ", "40  "}}};
    for (const auto& view : cases) {
        StoredEditor bench({}, view.mode);
        bench.editor.setRange(PlaneAxis::x, view.range);
        MemoryCanvas canvas(StoredEditor::size);
        bench.paint(canvas);
        EXPECT_EQ(labelsAlongX(canvas), view.labels);
    }
}

TEST(DiagramPainter, DrawsABezierCurveWithTheCurrentKnotsHandles) {
    StoredEditor bench;
    bench.editor.setRange(PlaneAxis::x, {450, 1350});
    bench.editor.setRange(PlaneAxis::y, {-0.5f, 1.5f});
    // The knot has to be clicked first, because its handles can only be hit while it is current.
    bench.click(4);
    bench.click(3);
    MemoryCanvas canvas(StoredEditor::size);
    bench.paint(canvas);
    // At 6 units to a pixel the outer knots are at 45 and 105, so the first and last of these
    // positions check that the curve runs on level to the edges.
    for (const PixelPoint onCurve : {PixelPoint{2, 25}, {60, 50}, {90, 50}, {148, 25}})
        EXPECT_TRUE(isBlueNear(canvas, onCurve)) << onCurve.x;
    // Knot 1 at (720, 0) falls on (45, 25). The handles at 855 and 945 fall near 67 and 83, and
    // the clicked one has a colour of its own.
    EXPECT_EQ(colorAt(canvas, {45, 25}), 0x0000FFu);
    EXPECT_EQ(colorAt(canvas, {67, 75}), 0xFF8000u);
    EXPECT_EQ(colorAt(canvas, {83, 75}), 0x008000u);
}

TEST(DiagramPainter, DrawsSortedSplinesAcrossTheViewAndFreeOnesBetweenTheirEnds) {
    for (const bool isFree : {false, true}) {
        Flags<DiagramMode> mode = DiagramMode::spline;
        mode.set(DiagramMode::free, isFree);
        StoredEditor bench({{1, 1}, {2, 2}}, mode);
        for (const PlaneAxis axis : planeAxes) bench.editor.setRange(axis, {0, 3});
        bench.click(1);
        MemoryCanvas canvas(StoredEditor::size);
        bench.paint(canvas, {.splineMarkColor = 0x123456});
        EXPECT_TRUE(isBlueNear(canvas, {75, 50}));
        // Pixel (135, 90) stands for (2.7, 2.7), beyond the last point at 2. Only the sorted
        // spline is extended that far.
        EXPECT_EQ(isBlueNear(canvas, {135, 90}), !isFree);
        EXPECT_EQ(colorAt(canvas, {50, 33}), 0x123456u);
        EXPECT_EQ(colorAt(canvas, {100, 66}), magenta);
    }
}

TEST(DiagramPainter, DashesTheRubberBandUpToTheCursor) {
    StoredEditor bench;
    bench.editor.pressLeft({24, 80});
    MemoryCanvas canvas(StoredEditor::size);
    // The mouse has not moved since the press, so the band's far corner comes from the cursor
    // passed in here.
    bench.paint(canvas, {.cursor = {44, 63}});
    for (const PixelPoint onDash : {PixelPoint{33, 80}, {33, 63}, {24, 73}, {44, 73}})
        EXPECT_EQ(colorAt(canvas, onDash), 0u);
}

TEST(DiagramPainter, FirstBringsALimitedViewWithinItsLimits) {
    // The limits are -0.1 and 1.1. A wider range is cut to both, while a narrower one keeps its
    // span and is shifted: -1 to -0.5 becomes -0.1 to 0.4.
    const std::pair<ValueRange, ValueRange> cases[] = {
        {{-1, 3}, {-0.1f, 1.1f}}, {{-1, -0.5f}, {-0.1f, 0.4f}}, {{1, 2}, {0.1f, 1.1f}}};
    for (const auto& [before, after] : cases) {
        StoredEditor bench({}, DiagramMode::limitedY);
        bench.editor.setRange(PlaneAxis::y, before);
        MemoryCanvas canvas(StoredEditor::size);
        bench.paint(canvas);
        EXPECT_NEAR(bench.editor.getRange(PlaneAxis::y).min, after.min, 1e-6f);
        EXPECT_NEAR(bench.editor.getRange(PlaneAxis::y).max, after.max, 1e-6f);
        EXPECT_EQ(bench.table.events, (decltype(bench.table.events){{DiagramEvent::viewChanged, 2}}));
    }
}

} // namespace

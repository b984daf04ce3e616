/*
 * Works the curve editor without a window: StoredEditor feeds it clicks, drags and commands in
 * pixels, with y growing upwards, and a point table records each announced event and stores the
 * edits. The tests compare events, table and visible ranges with values worked out by hand.
 * Towards the end, random gestures and failing allocations check that table and editor still
 * agree. Most events are read through takeEvents, which empties the record, so a check covers what
 * has happened since the previous one.
 */
#include "tests/support/heap_faults.h"
#include "tests/support/log_capture.h"
#include "tests/support/stored_editor.h"

namespace {

using namespace ZORUtils;
using enum DiagramEvent;
using test::StoredEditor;
using Events = decltype(test::PointTable::events);
using Points = std::vector<Vec2f>;
using Mode = DiagramMode;

// Four points cannot be split into knots with two handles each, so this curve suits splines and
// serves as an uneditable one in the Bezier modes.
const Points zigzag = {{0, 0}, {1, 0.5f}, {2, 0.25f}, {3, 1}};

Events takeEvents(StoredEditor& bench) {
    return std::exchange(bench.table.events, {});
}

std::vector<int> selectedPoints(const DiagramEditor& editor) {
    std::vector<int> points;
    for (int i = 0; i < editor.pointCount(); ++i)
        if (editor.isSelected(i)) points.push_back(i);
    return points;
}

void selectAlso(StoredEditor& bench, std::initializer_list<int> points) {
    // With Control held, a click toggles a point and leaves the rest of the selection alone. The
    // events this causes are dropped, so later checks start clean.
    bench.controlHeld = true;
    for (const int point : points) bench.click(point);
    bench.controlHeld = false;
    takeEvents(bench);
}

void expectRange(const DiagramEditor& editor, PlaneAxis axis, float min, float max) {
    // The tolerance is a fraction of the span, so it suits ranges of 1 as well as of 900.
    EXPECT_NEAR(editor.getRange(axis).min, min, (max - min) * 1e-5f);
    EXPECT_NEAR(editor.getRange(axis).max, max, (max - min) * 1e-5f);
}

// The default curve shows 3 units of x and 0.01 of y to a pixel, with its middle knot at (75, 100).

TEST(DiagramEditor, DragsAKnotOnlyBeyondThreePixelsAndUpToItsNeighbour) {
    StoredEditor bench;
    // The press is 2 pixels off the knot in both directions and still grabs it. Distances are then
    // counted from the press, so the next move, 3 pixels each way, changes nothing.
    bench.editor.pressLeft({73, 98});
    bench.editor.moveMouse({76, 95});
    EXPECT_EQ(bench.table.points, test::temperatureCurve);
    bench.editor.moveMouse({77, 78});
    // The move from the press is 4 pixels right and 20 down: 900 + 4 × 3 = 912 and 1 - 20 × 0.01 =
    // 0.8. The handle moves along with its knot.
    EXPECT_NEAR(bench.table.points[4].x, 912, 0.01f);
    EXPECT_NEAR(bench.table.points[5].y, 0.8f, 1e-5f);
    bench.editor.moveMouse({500, 78});
    // The knot is held where its handle, 45 ahead of it, is level with the next knot at 1080.
    EXPECT_NEAR(bench.table.points[4].x, 1035, 0.01f);
    bench.editor.endGesture();
    // The three moves give two pointChanged events, as the one within three pixels is silent.
    EXPECT_EQ(takeEvents(bench), (Events{{currentChanged, 4},
                                         {currentChanged, -1},
                                         {currentChanged, 4},
                                         {gestureBegins, 4},
                                         {pointChanged, 4},
                                         {pointChanged, 4},
                                         {gestureEnds, 4}}));

    // With the next knot selected as well, it moves along instead of blocking: 1080 + 100 × 3 =
    // 1380, to within one pixel.
    selectAlso(bench, {7});
    bench.drag(bench.editor.pointScreenPos(4), bench.editor.pointScreenPos(4) + PixelPoint{100, 0});
    EXPECT_NEAR(bench.table.points[7].x, 1380, 3);
}

TEST(DiagramEditor, OffersHandlesOnlyOfTheCurrentKnotAndMirrorsSmoothOnes) {
    StoredEditor bench;
    // Point 3 is the handle before knot 4. It cannot be hit until that knot is current.
    const PixelPoint handle = bench.editor.pointScreenPos(3);
    EXPECT_EQ(bench.editor.hitTest(handle), PointEditor::none);
    bench.click(4);
    // The command toggles. The knot starts out smooth, so it is now a corner and its other handle
    // stays at 1 while this one is dragged.
    bench.run(EditorCommand::smooth);
    bench.drag(handle, handle - PixelPoint{0, 20});
    EXPECT_NEAR(bench.table.points[3].y, 0.8f, 1e-5f);
    EXPECT_EQ(bench.table.points[5].y, 1.0f);

    bench.click(4);
    bench.run(EditorCommand::smooth);
    // Smooth again, the knot at 1 mirrors the handle at 0.8, which puts the other one at 1.2.
    EXPECT_NEAR(bench.table.points[5].y, 1.2f, 1e-5f);
}

TEST(DiagramEditor, SelectsWithBandAndControlKey) {
    StoredEditor bench(zigzag, Mode::spline);
    DiagramEditor& editor = bench.editor;
    editor.pressRight(editor.pointScreenPos(1));
    EXPECT_TRUE(editor.canDeleteSelected());
    EXPECT_FALSE(editor.canEditMark());

    bench.click(1);
    bench.controlHeld = true;
    editor.pressLeft({75, 20});
    editor.moveMouse({200, 200});
    // Control keeps point 1 and adds what the band covers. The band is evaluated anew at each
    // move, so point 3 drops out when it shrinks.
    EXPECT_EQ(selectedPoints(editor), (std::vector{1, 2, 3}));
    editor.moveMouse({120, 80});
    editor.endGesture();
    EXPECT_EQ(selectedPoints(editor), (std::vector{1, 2}));
    // A Control click on a selected point takes it out, which leaves no current point. The single
    // point still selected is enough for editing.
    bench.click(2);
    EXPECT_EQ(editor.currentPoint(), PointEditor::none);
    EXPECT_TRUE(editor.canEditMark());

    // This completes the selection to all four points, and a spline refuses to lose them all.
    selectAlso(bench, {0, 2, 3});
    EXPECT_FALSE(editor.canDeleteSelected());
    // A press and release on an empty spot without Control clears the selection.
    bench.drag({75, 80}, {75, 80});
    EXPECT_TRUE(selectedPoints(editor).empty());
}

TEST(DiagramEditor, AddsAndDeletesWholeKnotsWithTheirFlags) {
    StoredEditor bench;
    bench.editor.doubleClick({22, 50});
    EXPECT_EQ(takeEvents(bench), (Events{{pointAdded, 4}, {currentChanged, 4}}));
    ASSERT_EQ(bench.table.points.size(), 12u);
    // The new knot lies at 675 + 22 × 3 = 741, before the end of the preceding knot's handle,
    // which is shortened to the same x.
    EXPECT_NEAR(bench.table.points[2].x, 741, 0.01f);

    // Changes the flag of the new knot. The old middle knot is now at 7 and keeps its own flag,
    // which must be back at 4 after the deletions.
    bench.run(EditorCommand::smooth);
    selectAlso(bench, {10});
    bench.editor.deleteSelected();
    // Knots are deleted from the highest index down, so that the indices still to come stay valid.
    EXPECT_EQ(takeEvents(bench), (Events{{gestureBegins, 0},
                                         {pointDeleted, 10},
                                         {pointDeleted, 4},
                                         {gestureEnds, 0},
                                         {currentChanged, -1}}));
    EXPECT_TRUE(bench.editor.diagram().curve.isSmooth(4));

    // The handle is clicked last and becomes current, which blocks deleting even though both
    // remaining knots are selected.
    selectAlso(bench, {1, 4, 3});
    bench.editor.deleteSelected();
    EXPECT_EQ(bench.table.points.size(), 6u) << "a handle is current";
    // The right press makes a knot current again and keeps the selection, so both knots go.
    bench.editor.pressRight(bench.editor.pointScreenPos(4));
    bench.editor.deleteSelected();
    EXPECT_TRUE(bench.table.points.empty());
    // Without points there is nothing to fit, and the view keeps its range.
    bench.editor.fitInView();
    expectRange(bench.editor, PlaneAxis::x, 675, 1125);
    bench.editor.doubleClick({75, 50});
    // The first knot of a Bezier curve sits at index 1, between its handles.
    EXPECT_EQ(bench.table.points.at(1), (Vec2f{900, 0.5f}));
}

TEST(DiagramEditor, AppendsInFreeModeAndInsertsInOrderOtherwise) {
    // The free Bezier curve has 9 points, so the new triplet is 9 to 11 with its knot at 10. In
    // the sorted spline, pixel 75 means x = 1.5, which goes in before index 2.
    const struct {
        Flags<Mode> mode;
        Points points;
        int index;
        size_t count;
    } cases[] = {{Mode::free, test::temperatureCurve, 10, 12},
                 {{Mode::free, Mode::spline}, zigzag, 4, 5},
                 {Mode::spline, zigzag, 2, 5}};
    for (const auto& added : cases) {
        StoredEditor bench(added.points, added.mode);
        bench.editor.doubleClick({75, 50});
        EXPECT_EQ(takeEvents(bench), (Events{{pointAdded, added.index}, {currentChanged, added.index}}));
        EXPECT_EQ(bench.table.points.size(), added.count);
        EXPECT_EQ(bench.editor.pointScreenPos(added.index), (PixelPoint{75, 50}));
    }
}

TEST(DiagramEditor, CanOnlyClearACurveThatIsNotMadeOfTriplets) {
    StoredEditor bench(zigzag);
    bench.drag(bench.editor.pointScreenPos(1), {70, 70});
    bench.editor.doubleClick({75, 50});
    bench.editor.deleteSelected();
    // Dragging, adding and deleting are refused without any event.
    EXPECT_TRUE(takeEvents(bench).empty());

    bench.run(EditorCommand::clear);
    EXPECT_EQ(takeEvents(bench), (Events{{viewChanged, 3}, {pointsReplaced, 0}, {viewChanged, 0}}));
    EXPECT_EQ(bench.table.points, (Points{{1, 0.5f}, {2, 0.5f}, {3, 0.5f}}));
    expectRange(bench.editor, PlaneAxis::x, 1, 3);
    // The three points have the same y, so a fitted range would be empty. The view gets a height
    // of about 0.2 around 0.5 instead.
    expectRange(bench.editor, PlaneAxis::y, 0.3995f, 0.6005f);
}

TEST(DiagramEditor, TakesTypedCoordinatesOnlyWhenTheyCanBeShown) {
    const test::LogCapture log;
    StoredEditor bench(test::temperatureCurve, Mode::logarithmicX);
    bench.click(4);
    std::string complaints;
    // Missing names, a missing y, values that are not finite, and an x of 0, which a logarithmic
    // axis cannot show.
    for (const char* text : {"900 1", "x=900", "x=nan y=1", "x=900 y=inf", "x=0 y=1"}) {
        bench.run(EditorCommand::editMark, text);
        EXPECT_EQ(log.text(), complaints += "[ERROR] Invalid input\n");
    }
    // The offered text still shows the old position, so none of the refused entries has left a
    // trace.
    EXPECT_EQ(bench.offeredText, "x=900.000000 y=1.000000");
    EXPECT_EQ(bench.table.points, test::temperatureCurve);

    bench.run(EditorCommand::editMark, "x=5000 y=-2");
    EXPECT_EQ(bench.table.events.back(), std::pair(pointEdited, 4));
    // A finite but distant x is held back rather than refused, so that the handle ends at the next
    // knot, 1080. The y of -2 is taken as typed, as this mode does not limit y.
    EXPECT_NEAR(bench.table.points[5].x, 1080, 0.01f);
    EXPECT_NEAR(bench.table.points[4].y, -2, 1e-5f);
}

TEST(DiagramEditor, HoldsADraggedSplinePointAndSortsThoseDraggedAlong) {
    StoredEditor bench({{0, 0}, {1, 0.5f}, {2.5f, 0.25f}, {3, 1}, {4, 0}}, {Mode::spline, Mode::limitedY});
    selectAlso(bench, {0, 2});
    bench.drag({0, 0}, {140, 100});
    // Point 0 is held in x by its neighbour at 1, so both selected points move by 1. In y the
    // limit of 1.1 lets the higher one rise by 0.85, from 0.25, and the other follows. The point
    // now at 3.5 has passed the one at 3 and so moves to index 3, and the selection follows it.
    const Points expected = {{1, 0.85f}, {1, 0.5f}, {3, 1}, {3.5f, 1.1f}, {4, 0}};
    EXPECT_EQ(bench.table.points, expected);
    EXPECT_EQ(selectedPoints(bench.editor), (std::vector{0, 3}));
}

TEST(DiagramEditor, MovesNoSplinePointBeyondTheFloats) {
    const Points farApart = {{-3e38f, 0}, {0, 0.5f}, {3e38f, 1}};
    StoredEditor bench(farApart, Mode::spline);
    selectAlso(bench, {0, 2});
    // Half the width is a step of 3e38, which would take the last point to 6e38, beyond the
    // largest float of about 3.4e38. The whole move is dropped, even for the point that could have
    // made it.
    bench.drag(bench.editor.pointScreenPos(0), {75, 50});
    EXPECT_EQ(bench.table.points, farApart);
}

TEST(DiagramEditor, ZoomsAboutTheCursorAndOnlyOneAxisInAMargin) {
    StoredEditor bench;
    bench.editor.turnWheel({75, 50}, -120);
    expectRange(bench.editor, PlaneAxis::y, -0.0625f, 1.0625f);
    // The direction counts and not the amount: a turn by 1 undoes the one by -120. Together these
    // three turns narrow y once and leave x at 450 × 1.125 = 506.25.
    bench.editor.turnWheel({5, 50}, 1);
    bench.editor.turnWheel({5, 5}, 1);
    bench.editor.turnWheel({75, 101}, 1);
    expectRange(bench.editor, PlaneAxis::y, 0, 1);
    expectRange(bench.editor, PlaneAxis::x, 646.875f, 1153.125f);
    EXPECT_EQ(takeEvents(bench), Events(3, {viewChanged, 3}));

    bench.controlHeld = true;
    bench.editor.turnWheel({75, 50}, -120);
    EXPECT_EQ(takeEvents(bench), (Events{{viewChanged, 7}, {transformBegins, 0}, {transformEnds, 0}}));
    // With Control the values are scaled with the view, so the knot at the upper edge follows that
    // edge from 1 to 1.0625.
    EXPECT_EQ(bench.table.points[4].y, 1.0625f);
}

TEST(DiagramEditor, PansAndScalesTheView) {
    StoredEditor bench;
    EXPECT_EQ(bench.editor.gripAt({140, 50}), Grip::yAxis);
    EXPECT_EQ(bench.editor.gripAt({100, 10}), Grip::xAxis);
    bench.drag({100, 10}, {50, 50});
    // The value under the cursor follows it from pixel 100 to 50 while the left edge stays, so the
    // span doubles from 450 to 900.
    expectRange(bench.editor, PlaneAxis::x, 675, 1575);
    bench.drag({140, 50}, {100, -30});
    // The cursor ends below the view and counts as pixel 1, so the range grows by 50 / 1 and stays
    // finite.
    expectRange(bench.editor, PlaneAxis::y, 0, 50);
    // The number with viewChanged tells the axes: 1 for x, 2 for y, 3 for both. It is 7 when
    // Control makes the points follow the view.
    EXPECT_EQ(takeEvents(bench), (Events{{viewChanged, 1}, {viewChanged, 2}}));

    bench.controlHeld = true;
    bench.editor.pressMiddle({50, 50});
    bench.editor.moveMouse({40, 50});
    bench.editor.pressRight({40, 50});
    EXPECT_EQ(takeEvents(bench), (Events{{transformBegins, 0}, {viewChanged, 7}, {transformEnds, 0}}));
    // The view now shows 6 units to a pixel, so 10 pixels to the left add 60 to the knot's 900.
    EXPECT_NEAR(bench.table.points[4].x, 960, 0.01f);

    // The right press has ended the gesture, so a further move must not ask for painting.
    const int paints = bench.paintRequests;
    bench.editor.moveMouse({60, 60});
    EXPECT_EQ(bench.paintRequests, paints);

    // The middle button's release ends what its press began, and no more.
    StoredEditor scaling;
    scaling.controlHeld = true;
    scaling.editor.pressLeft({100, 10});
    scaling.editor.pressMiddle({100, 10});
    scaling.editor.releaseMiddle();
    // The left button's scaling is still going on, so the capture must stay until that ends too.
    EXPECT_TRUE(scaling.captured);
    scaling.editor.moveMouse({50, 50});
    expectRange(scaling.editor, PlaneAxis::x, 675, 1575);
    scaling.editor.endGesture();
    EXPECT_FALSE(scaling.captured);
    EXPECT_EQ(takeEvents(scaling), (Events{{transformBegins, 0}, {transformEnds, 0}, {viewChanged, 1}}));
}

/// The table holds what the editor shows, to within what the view can resolve.
void expectStored(const StoredEditor& bench) {
    const Diagram& diagram = bench.editor.diagram();
    ASSERT_EQ(int(bench.table.points.size()), diagram.pointCount());
    for (int i = 0; i < diagram.pointCount(); ++i) {
        for (const PlaneAxis axis : planeAxes) {
            // Comparing positions within the view makes the check fit logarithmic axes and any
            // zoom. The tolerance grows for points far outside the view.
            const float shown = diagram.view(axis).coordinateOf(diagram.values[i][axis]);
            const float stored = diagram.view(axis).coordinateOf(bench.table.points[size_t(i)][axis]);
            ASSERT_NEAR(stored, shown, 0.005f * std::max(1.0f, std::abs(shown))) << "point " << i;
        }
    }
    EXPECT_EQ(bench.table.openGestures, bench.editor.isDraggingPoint() ? 1 : 0);
}

TEST(DiagramEditor, AnnouncesEveryChangeOfRandomGestures) {
    const Flags<Mode> modes[] = {Mode::monotone,
                                 Mode::free,
                                 Mode::logarithmicX,
                                 {Mode::spline, Mode::limitedY},
                                 {Mode::spline, Mode::passesNeighbors, Mode::monotone},
                                 {Mode::spline, Mode::free}};
    test::Random random;
    test::MemoryCanvas canvas(StoredEditor::size);
    for (int round = 0; round < 120 && !HasFailure(); ++round) {
        SCOPED_TRACE(round);
        // 120 rounds over six modes give each mode 20 rounds, each starting from the default
        // curve.
        StoredEditor bench(test::temperatureCurve, modes[size_t(round) % std::size(modes)]);
        for (int step = 0; step < 100 && !HasFailure(); ++step) {
            bench.actAtRandom(random);
            // While another gesture is under way, such as a transform, the table may lag behind
            // the editor, so the comparison waits for its end.
            if (!bench.captured || bench.editor.isDraggingPoint()) expectStored(bench);
        }
        // Painting once per round also runs the drawing code on whatever view and selection the
        // random steps have left.
        bench.paint(canvas);
    }
}

TEST(DiagramEditor, KeepsItsCurveWhenMemoryRunsOut) {
    for (const Mode mode : {Mode::monotone, Mode::spline}) {
        test::failEachAllocation([&](const test::HeapFault&) {
            StoredEditor bench({}, mode);
            for (int x = 10; x < 140; x += 10) {
                bench.editor.addPoint({x, 50});
                // Checked after each addition, so that one that fails must leave editor and table
                // in agreement.
                expectStored(bench);
            }
            // Thirteen points are added, from x = 10 to 130, so at most one may be lost. A spline
            // gains one point per call, which makes 12 the exact bound there.
            EXPECT_GE(bench.editor.pointCount(), 12);
        });
    }
}

} // namespace

/*
 * Connects an editor to a table parameter of a host and checks that both hold the same curve after
 * edits, undo and redo. An edit travels from the editor's listener through DiagramTable::store
 * into the parameter block, whose change notice makes the rollout load the editor again at once.
 * Storing therefore has to cope with being re-entered halfway. The gesture calls around store
 * group its changes into one step of the scene's history.
 */
#include "standin/host/param_block.h"
#include "standin/host/scene.h"
#include "tests/support/folders.h"
#include "tests/support/stored_editor.h"
#include "thinking_particles/editor/diagram_table.h"

#include <gtest/gtest.h>

namespace {

using namespace ZORUtils;

/// An editor whose curve is a table parameter. Like the most eager host, it updates the editor from inside
/// each change of the table.
struct TableInHost : testing::Test {
    struct Rollout : ReferenceMaker {
        std::function<void()> update;

        RefResult NotifyRefChanged(Interval, ReferenceTarget*, PartId, RefMessage message, bool) override {
            // Runs inside the write that caused it, when the table may hold just part of an edit.
            if (message == RefMessage::change) update();
            return RefResult::succeed;
        }
    };

    // The table refers to the block and the parameter, so these have to be declared before it.
    standin::Scene scene;
    standin::ParamBlock block;
    const ParamId param = block.addTable(u"curve", ParamType::point3);
    DiagramTable table{block, param, 0};
    test::StoredEditor user{{}};
    DiagramEditor& editor = user.editor;
    Rollout rollout;

    void open(Flags<DiagramMode> mode = DiagramMode::monotone) {
        editor.setMode(mode);
        block.setCount(param, 9);
        for (int i = 0; const auto& [x, y] : test::temperatureCurve)
            block.setPoint3(param, 0, {x, y, 0}, i++);
        user.listener = [this](DiagramEvent event, int index) {
            // The gesture opens before the first store and closes after the last, so that the
            // changes in between fall into the same undo step.
            if (event == DiagramEvent::gestureBegins) DiagramTable::beginGesture();
            table.store(editor.diagram(), event, index);
            if (event == DiagramEvent::gestureEnds) DiagramTable::endGesture();
        };
        table.showIn(editor, true);
        rollout.update = [this] { table.showIn(editor, false); };
        // Connected last, when the table is filled and update is set; an empty function would
        // throw at the first change.
        rollout.ReplaceReference(0, &block);
    }

    std::vector<Vec2f> stored() const {
        std::vector<Vec2f> points;
        for (int i = 0; i < block.count(param); ++i)
            points.push_back({block.getPoint3(param, 0, i).x, block.getPoint3(param, 0, i).y});
        return points;
    }

    void actAtRandomAndCompare(test::Random& random) {
        for (int action = 0; action < 5; ++action) user.actAtRandom(random);
        // The random actions may stop in the middle of a drag. Ending it closes the undo step,
        // which the next check relies on.
        editor.endGesture();
        ASSERT_FALSE(scene.history.Holding());
        const std::vector<Vec2f> points = stored();
        ASSERT_EQ(std::ssize(points), editor.pointCount());
        for (int i = 0; i < editor.pointCount(); ++i) {
            const auto [x, y] = editor.diagram().values[i];
            // The tolerance combines the size of the value with the span of the view, so it also
            // holds near zero and after strong zooming.
            ASSERT_NEAR(points[i].x, x, 1e-4f * (std::abs(x) + editor.diagram().viewX.scale));
            ASSERT_NEAR(points[i].y, y, 1e-4f * (std::abs(y) + editor.diagram().viewY.scale));
        }
    }
};

TEST_F(TableInHost, NamesEachEditAndUndoesIt) {
    open();
    user.click(4);
    user.drag(editor.pointScreenPos(4), {70, 60});
    user.run(EditorCommand::editMark, "x=880 y=0.5");
    user.run(EditorCommand::deleteSelected);
    editor.addPoint({75, 50});
    user.run(EditorCommand::save, test::scratchPath("curve.dgm"));
    user.controlHeld = true;
    editor.turnWheel({10, 10}, 120);
    user.run(EditorCommand::clear);
    EXPECT_EQ(stored().size(), 3u);
    user.run(EditorCommand::load, test::scratchPath("curve.dgm"));
    EXPECT_EQ(stored().size(), 9u);

    // Selecting and saving change no points and so leave no entry. The wheel turn with Control
    // held appears as a transform.
    const std::vector<std::u16string> labels = {u"",
                                                u"Diagram: drag",
                                                u"Diagram: numeric edit",
                                                u"Diagram: Delete",
                                                u"Diagram: add point",
                                                u"Transform points",
                                                u"Clear points",
                                                u"Load points"};
    EXPECT_EQ(scene.history.labels(), labels);
    // Kept to check that redoing everything leads back here. While undoing, the editor must follow
    // each step through the rollout.
    const std::vector<Vec2f> last = stored();
    while (scene.history.undo()) EXPECT_EQ(std::ssize(stored()), editor.pointCount());
    EXPECT_EQ(stored(), test::temperatureCurve);
    while (scene.history.redo()) continue;
    EXPECT_EQ(stored(), last);
}

TEST_F(TableInHost, StoresTheHandlesThatANewKnotShortens) {
    open();
    editor.addPoint({22, 50});
    const std::vector<Vec2f> points = stored();
    ASSERT_EQ(points.size(), 12u);
    EXPECT_NEAR(points[4].x, 741, 0.01f);
    // The new knot at 675 + 22 × 3 = 741 also shortens the handle of the knot before it. The event
    // names just the new knot, yet this handle must reach the table too.
    EXPECT_NEAR(points[2].x, 741, 0.01f);
    // The old middle knot has moved from index 4 to 7 and keeps its place.
    EXPECT_NEAR(points[7].x, 900, 0.01f);
}

TEST_F(TableInHost, FollowsRandomEditsOfABezierCurveAndUndoesThemAll) {
    open();
    // A fixed seed repeats the same 400 rounds of 5 actions, so a failure can be reproduced.
    test::Random random(1);
    for (int round = 0; round < 400 && !HasFailure(); ++round) actAtRandomAndCompare(random);
    while (scene.history.undo()) continue;
    EXPECT_EQ(stored(), test::temperatureCurve);
}

TEST_F(TableInHost, FollowsRandomEditsOfASpline) {
    // The same nine points are read here as nine separate spline points instead of three knots
    // with handles.
    open({DiagramMode::spline, DiagramMode::passesNeighbors});
    test::Random random(2);
    for (int round = 0; round < 400 && !HasFailure(); ++round) actAtRandomAndCompare(random);
}

} // namespace

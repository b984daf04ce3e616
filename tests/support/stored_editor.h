/*
 * Runs a curve editor without a window beside a table that is built from the editor's events
 * alone, so that a test can compare the two. The editor calls back into its window, which hands
 * each event to the table unless a listener is set. The table is filled first, loaded into the
 * editor, and then clears its event list, so a test starts with an empty one. The helpers send
 * presses, moves and commands in the order a user would, and questions are answered from a reply
 * set beforehand.
 */
#pragma once

#include "foundation/ruxutils/text.h"
#include "tests/support/memory_canvas.h"
#include "tests/support/random.h"
#include "thinking_particles/editor/diagram_painter.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace test {

/// The Birth operator's default temperature curve: from 0 at 720 up to 1 at 900 and down to 0 at 1080.
inline const std::vector<ZORUtils::Vec2f> temperatureCurve = {
    {675, 0}, {720, 0}, {765, 0}, {855, 1}, {900, 1}, {945, 1}, {1035, 0}, {1080, 0}, {1125, 0}};

/// A parent's copy of a curve, kept up to date from nothing but an editor's events.
struct PointTable {
    std::vector<ZORUtils::Vec2f> points;
    std::vector<std::pair<ZORUtils::DiagramEvent, int>> events;
    // Back at 0 once each gestureBegins has had its gestureEnds.
    int openGestures = 0;

    /// Shows the points as a rollout does when it opens.
    void loadInto(ZORUtils::DiagramEditor& editor) const {
        // If the editor refuses the count, none of the points are loaded.
        if (!editor.setPointCount(int(points.size()))) return;
        for (int i = 0; i < editor.pointCount(); ++i) editor.setPoint(i, points[size_t(i)]);
        editor.fitInView();
        editor.updateSmoothFlags();
    }

    void hear(const ZORUtils::Diagram& diagram, ZORUtils::DiagramEvent event, int index) {
        using enum ZORUtils::DiagramEvent;
        events.emplace_back(event, index);
        // A spline has one point per knot. Other curves have three, the knot between its two
        // handles, so index 5 belongs to the group that starts at 5 / 3 * 3 = 3.
        const int group = diagram.isSpline() ? 1 : 3;
        const int first = index / group * group;
        // The range is clamped to the diagram, so callers may ask for neighbours past either end.
        // A table shorter than the diagram makes `at` throw instead of hiding a missed event.
        const auto store = [&](int from, int to) {
            for (int i = std::max(from, 0); i < std::min(to, diagram.pointCount()); ++i)
                points.at(size_t(i)) = diagram.values[i];
        };
        switch (event) {
        case gestureBegins: ++openGestures; break;
        case gestureEnds: --openGestures; break;
        case pointAdded:
            // Room is made before the copy, and the groups on both sides are copied too. For index
            // 4 with groups of three, three blanks go in at 3 and then points 0 to 8 are stored.
            points.insert(points.begin() + first, size_t(group), {});
            store(first - group, first + 2 * group);
            break;
        // The index must be the one the group had before it was deleted, since the table still
        // holds it.
        case pointDeleted: points.erase(points.begin() + first, points.begin() + first + group); break;
        case pointChanged:
        case pointEdited: store(first, first + group); break;
        case pointsReplaced:
        // The whole table is taken over, as the number of points may differ.
        case transformEnds: points.assign(diagram.values.begin(), diagram.values.end()); break;
        default: break;
        }
    }
};

/// A curve editor without a window, and the table that stores its edits.
struct StoredEditor final : ZORUtils::EditorWindow {
    static constexpr ZORUtils::PixelSize size = {150, 100};

    ZORUtils::DiagramEditor editor{*this};
    PointTable table;
    /// Hears the events in the place of `table`, if set.
    std::function<void(ZORUtils::DiagramEvent, int)> listener;
    bool controlHeld = false;
    bool captured = false;
    int paintRequests = 0;
    /// What the user answers to any question; empty cancels.
    std::string answer;
    std::string offeredText;

    explicit StoredEditor(std::vector<ZORUtils::Vec2f> points = temperatureCurve,
                          Flags<ZORUtils::DiagramMode> mode = ZORUtils::DiagramMode::monotone) {
        editor.setMode(mode);
        table.points = std::move(points);
        table.loadInto(editor);
        table.events.clear();
    }

    ZORUtils::PixelSize viewSize() const override { return size; }
    bool isControlKeyHeld() const override { return controlHeld; }
    void notify(ZORUtils::DiagramEvent event, int index) override {
        // With a listener set, the table hears nothing unless the listener passes the event on.
        if (listener) return listener(event, index);
        table.hear(editor.diagram(), event, index);
    }
    void requestPaint() override { ++paintRequests; }
    void captureMouse() override { captured = true; }
    void releaseMouse() override { captured = false; }
    bool askText(const char*, std::span<char> text) override {
        // The buffer carries both the question's text and the reply, so the text is saved before
        // it is overwritten.
        offeredText = text.data();
        copyStringN(text.data(), answer.c_str(), int(text.size()));
        return !answer.empty();
    }
    bool askCurvePath(ZORUtils::FileUse, std::span<char> path) override { return askText("", path); }

    void run(ZORUtils::EditorCommand command, std::string reply = {}) {
        // Set before the command runs, because the question comes during it. Without a reply, an
        // answer left from an earlier run is cleared.
        answer = std::move(reply);
        editor.runCommand(command);
    }

    void drag(ZORUtils::PixelPoint from, ZORUtils::PixelPoint to) {
        editor.pressLeft(from);
        editor.moveMouse(to);
        editor.endGesture();
    }

    // A drag that ends where it began, so the editor still gets one move.
    void click(int point) { drag(editor.pointScreenPos(point), editor.pointScreenPos(point)); }

    void paint(MemoryCanvas& canvas, ZORUtils::PaintSettings settings = {}) {
        canvas.flags = ZORUtils::diagramCanvasFlags;
        editor.applyYLimit();
        paintDiagram(canvas, editor, settings);
    }

    /// One press, move, release, wheel step or command, often on a point.
    void actAtRandom(Random& random) {
        using enum ZORUtils::EditorCommand;
        // Reaches 10 pixels past each edge: x runs from -10 to 159 for a width of 150.
        ZORUtils::PixelPoint at = {random.below(size.width + 20) - 10, random.below(size.height + 20) - 10};
        const bool aimsAtPoint = editor.pointCount() > 0 && random.below(3) > 0;
        const ZORUtils::PixelPoint target =
            aimsAtPoint ? editor.pointScreenPos(random.below(editor.pointCount())) : at;
        const auto choose = [&](ZORUtils::EditorCommand command, std::string reply = {}) {
            editor.pressRight(target);
            run(command, std::move(reply));
        };
        controlHeld = random.below(5) == 0;
        switch (random.below(20)) {
        case 0: return editor.pressMiddle(at);
        case 1: return editor.turnWheel(at, random.below(2) ? 120 : -120);
        case 2:
        case 3: answer.clear(); return editor.doubleClick(at);
        // A cleared answer cancels whatever the double click may ask.
        case 4: return choose(random.below(8) ? deleteSelected : clear);
        case 5: return choose(random.below(2) ? smooth : fitInView);
        case 6:
            return choose(editMark,
                          "x=" + std::to_string(editor.getRange(ZORUtils::PlaneAxis::x).max) + " y=0.7");
        case 7: return editor.releaseMiddle();
        case 8: return editor.endGesture();
        case 9:
        case 10:
        case 11:
        case 12: return editor.pressLeft(target);
        // Seven of the twenty cases are moves, so that a press is often followed by some before
        // the gesture ends.
        default: return editor.moveMouse(at);
        }
    }
};

} // namespace test

#include "standin/host/rollout_panel.h"
#include "tests/support/desktop_win32.h"
#include "tests/support/staged_render.h"
#include "tests/thinking_particles/operator_fixture.h"
#include "thinking_particles/editor/editor_window.h"
#include "thinking_particles/resources/ids.h"
#include "volume/volume_shader.h"

namespace {

using test::Operator;
using ZORUtils::EditorCommand;

/// Plays the user of one open rollout.
struct Rollout {
    HWND dialog;

    HWND item(int id) const { return GetDlgItem(dialog, id); }
    std::wstring textOf(int id) const { return test::textOf(item(id)); }
    LRESULT send(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
        const LRESULT result = SendMessageW(item(id), message, wParam, lParam);
        // Runs what the control or the host has posted, since sending handles only the message
        // itself.
        test::pumpMessages();
        return result;
    }

    void click(int id) const { send(id, BM_CLICK); }
    void choose(int id, int entry) const {
        send(id, CB_SETCURSEL, entry);
        // CB_SETCURSEL does not notify the parent, so the dialog would miss the choice without
        // this command.
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), LPARAM(item(id)));
    }
    void type(int id, const wchar_t* text) const {
        SetFocus(item(id));
        send(id, EM_SETSEL, 0, -1);
        for (; *text; ++text) send(id, WM_CHAR, *text);
        // Taking the focus away ends the entry, as when a user leaves the field.
        SetFocus(GetParent(dialog));
        test::pumpMessages();
    }

    /// A place in a control, as shares of its width and of its height from the top.
    LPARAM placeIn(int id, float x, float y) const {
        RECT client;
        GetClientRect(item(id), &client);
        return MAKELPARAM(int(x * client.right), int(y * client.bottom));
    }
    // Pumps no messages, so a drag can be left under way between calls.
    void mouse(int id, UINT message, float x, float y) const {
        SendMessageW(item(id), message, 0, placeIn(id, x, y));
    }
    /// In a fitted view the peak of a default curve is at the top, in the middle.
    void grabPeak(int id) const { mouse(id, WM_LBUTTONDOWN, 0.5f, 0.0f); }
    void dragPeakHalfWayDown(int id) const {
        grabPeak(id);
        for (const float y : {0.2f, 0.5f}) mouse(id, WM_MOUSEMOVE, 0.5f, y);
        mouse(id, WM_LBUTTONUP, 0.5f, 0.5f);
        test::pumpMessages();
    }
};

// Without confinement the clip rectangle is the whole desktop, which is at least as wide as the
// main screen.
bool isCursorConfined() {
    RECT bounds;
    return GetClipCursor(&bounds) && bounds.right - bounds.left < GetSystemMetrics(SM_CXSCREEN);
}

/// The parameter says whether the host updates a rollout from inside each change.
struct Rollouts : test::OperatorTest, testing::WithParamInterface<bool> {
    test::MainWindow mainWindow;
    standin::RolloutPanel panel;

    Rollouts() {
        panel.window = mainWindow.handle;
        panel.updatesAtOnce = GetParam();
        MoveWindow(mainWindow.handle, 0, 0, 800, 1020, TRUE);
        SetForegroundWindow(mainWindow.handle);
        // This is outside the 800-pixel window, so the real pointer adds no mouse messages to the
        // played ones.
        SetCursorPos(1000, 0);
    }
    /// Deleting the operators closes the rollouts that are left.
    ~Rollouts() override {
        // This has to happen here: the panel is a member and would be gone before the base class
        // destroys the scene.
        scene.remove(system);
        EXPECT_TRUE(panel.rollouts.empty());
    }

    Rollout open(const Operator& op) {
        op.node.op.BeginEditParams(&panel, {}, nullptr);
        test::pumpMessages();
        return {HWND(panel.rollouts.at(panel.rollouts.size() - 1)->window())};
    }
    // Without the flag the page would stay in the panel, which `KeepTwoBirthOperatorsApart` relies
    // on.
    void close(const Operator& op) { op.node.op.EndEditParams(&panel, EditFlag::removeRollout, nullptr); }
};

INSTANTIATE_TEST_SUITE_P(Updated, Rollouts, testing::Bool(),
                         [](const auto& timing) { return timing.param ? "AtOnce" : "Later"; });

TEST_P(Rollouts, HaveTheControlsAndStringsThatTheirParametersName) {
    for (ClassDesc2* kind : {birthClass, forceClass, sampleClass}) {
        const Operator op = add(kind);
        const Rollout rollout = open(op);
        EXPECT_EQ(panel.rollouts.size(), 1u);
        for (const ParamDef& param : kind->blockDescription()->params) {
            for (const int id : param.controls.ids) EXPECT_TRUE(id == 0 || rollout.item(id)) << id;
            wchar_t text[64];
            const int id = param.displayName;
            EXPECT_TRUE(id == 0 || LoadStringW(HINSTANCE(kind->moduleInstance()), id, text, 64) > 0) << id;
        }
        panel.pickedNode = &addSimulator("none.tuv");
        rollout.click(IDC_PICK_NODE);
        EXPECT_EQ(op.block().getNode(0), panel.pickedNode);
        EXPECT_EQ(rollout.textOf(IDC_PICK_NODE), L"Simulator");
        close(op);
        EXPECT_FALSE(IsWindow(rollout.dialog));
    }
}

TEST_P(Rollouts, EditParameters) {
    const Operator birth = add(birthClass), force = add(forceClass);
    const Rollout births = open(birth), forces = open(force);
    births.click(IDC_BY_SECOND);
    births.choose(IDC_COMBINE, 2);
    births.click(IDC_USE_FUEL);
    // 250 is above the maximum and must end as 100.
    births.type(IDC_MASS_VARIATION, L"250");
    births.mouse(IDC_LIFESPAN_SPIN, WM_LBUTTONDOWN, 0.5f, 0.2f);
    births.mouse(IDC_LIFESPAN_SPIN, WM_LBUTTONUP, 0.5f, 0.2f);
    forces.click(IDC_AFFECT_ORIENTATION);
    forces.type(IDC_INFLUENCE, L"12.5");

    const std::pair<const char16_t*, float> edited[] = {
        {u"rate_type", 1}, {u"combine", 2}, {u"use_f", 1}, {u"mass variation", 100}, {u"lifespan", 26}};
    for (const auto& [name, value] : edited) EXPECT_EQ(birth.get(name), value);
    EXPECT_EQ(births.textOf(IDC_COMBINE), L"Biggest");
    EXPECT_EQ(std::pair(force.get(u"rotate"), force.get(u"influence")), std::pair(0.0f, 12.5f));
    // Takes back just the last edit, the influence of 12.5. The pump then gives a host that
    // updates later the time to show 100.
    scene.history.undo();
    test::pumpMessages();
    EXPECT_EQ(forces.textOf(IDC_INFLUENCE), L"100");
}

TEST_P(Rollouts, StoreADragInTheCurvesOwnTableAsOneUndoStep) {
    const Operator birth = add(birthClass);
    const Rollout rollout = open(birth);
    const std::pair<int, const char16_t*> curves[] = {{IDC_TEMPERATURE_DIAGRAM, u"td"},
                                                      {IDC_SMOKE_DIAGRAM, u"sd"},
                                                      {IDC_SPEED_DIAGRAM, u"vd"},
                                                      {IDC_FUEL_DIAGRAM, u"fd"}};
    for (const auto& [control, table] : curves) {
        const std::vector<Point3> before = birth.curve(table);
        rollout.dragPeakHalfWayDown(control);
        // Points 3 to 5 belong to one knot, with the peak itself at point 4, and all three sink
        // together.
        for (const int point : {3, 4, 5}) EXPECT_NEAR(birth.curve(table)[point].y, 0.5f, 0.05f) << control;
        // A single label means that the press, both moves and the release made one undo step.
        EXPECT_EQ(scene.history.labels(), std::vector<std::u16string>{u"Diagram: drag"});
        EXPECT_FALSE(isCursorConfined());
        scene.history.undo();
        test::pumpMessages();
        EXPECT_EQ(birth.curve(table), before);
    }
    rollout.dragPeakHalfWayDown(IDC_FUEL_DIAGRAM);
    EXPECT_NEAR(birth.curve(u"fd")[4].y, 0.5f, 0.05f) << "the control shows the curve as undo left it";
}

TEST_P(Rollouts, ResetACurveAndFitItsView) {
    const Operator birth = add(birthClass);
    const std::vector<Point3> original = birth.curve(u"vd");
    const Rollout rollout = open(birth);
    rollout.send(IDC_SPEED_DIAGRAM, WM_COMMAND, WPARAM(EditorCommand::clear));
    EXPECT_EQ(birth.curve(u"vd").size(), 3u);
    rollout.click(IDC_SPEED_RESET);
    EXPECT_EQ(birth.curve(u"vd"), original);
    // The grab aims at the top edge, so it hits the peak only if the reset has also fitted the
    // view.
    rollout.dragPeakHalfWayDown(IDC_SPEED_DIAGRAM);
    EXPECT_NEAR(birth.curve(u"vd")[4].y, 0.5f, 0.05f);
}

TEST_P(Rollouts, EndADragWhenTheyClose) {
    const Operator birth = add(birthClass);
    // With no button release, the undo hold and the cursor's confinement are still open when the
    // page closes, which must end both.
    open(birth).grabPeak(IDC_SMOKE_DIAGRAM);
    EXPECT_TRUE(scene.history.Holding() && isCursorConfined());
    close(birth);
    EXPECT_FALSE(scene.history.Holding() || isCursorConfined());
}

TEST_P(Rollouts, ListAndChooseGroups) {
    standin::Group& sparks = system.addGroup(u"Sparks");
    const Operator birth = add(birthClass);
    // Birth came after Sparks and so uses no group. The second round follows a broadcast made
    // while no page was open.
    for (int time = 0; time < 2; ++time) {
        EXPECT_EQ(open(birth).textOf(IDC_GROUP), L"All");
        close(birth);
        system.broadcast(DynEvent::groupsChanged);
    }
    const Rollout rollout = open(birth);
    standin::Group& embers = system.addGroup(u"Embers");
    EXPECT_EQ(rollout.textOf(IDC_GROUP), L"Embers");
    rollout.choose(IDC_GROUP, 0);
    EXPECT_EQ(groupOf(birth.node), nullptr);
    // Without Sparks the list is All, Embers, so entry 1 is Embers. Undo brings Sparks back before
    // it, and the same choice becomes entry 2.
    system.deleteGroup(sparks);
    rollout.choose(IDC_GROUP, 1);
    EXPECT_EQ(groupOf(birth.node), &embers);
    scene.history.undo();
    EXPECT_EQ(rollout.send(IDC_GROUP, CB_GETCURSEL), 2);
}

TEST_P(Rollouts, KeepTwoBirthOperatorsApart) {
    const Operator first = add(birthClass);
    const Rollout kept = open(first);
    // With no flag given, the page stays open while the operator is no longer edited, and a later
    // `open` finds the same window.
    first.node.op.EndEditParams(&panel, {}, nullptr);

    std::unique_ptr<Animatable> inNoSystem(birthClass->create());
    standin::OperatorNode node(static_cast<DynOP&>(*inNoSystem));
    // Outside a system there are no groups to list, not even All.
    EXPECT_EQ(open({node}).send(IDC_GROUP, CB_GETCOUNT), 0);
    kept.dragPeakHalfWayDown(IDC_SMOKE_DIAGRAM);
    EXPECT_NEAR(first.curve(u"sd")[4].y, 0.5f, 0.05f);
    EXPECT_EQ(Operator{node}.curve(u"sd")[4].y, 1.0f);

    // Deleting the operator closes its page, which makes the kept one the last in the panel again,
    // where `open` looks.
    inNoSystem.reset();
    system.addGroup(u"Sparks");
    EXPECT_EQ(open(first).dialog, kept.dialog);
    EXPECT_EQ(kept.textOf(IDC_GROUP), L"Sparks");
}

TEST_P(Rollouts, ShareTheProcessWithTheRenderLibrarysWindows) {
    const Operator birth = add(birthClass);
    const Rollout rollout = open(birth);
    // Gives the library that registered the window's class, which tells the two libraries' windows
    // apart.
    const auto moduleOf = [](HWND window) { return HMODULE(GetClassLongPtrW(window, GCLP_HMODULE)); };
    const auto typePeak = [&](const wchar_t* text) {
        // Must be in place before the double click, which returns only once the input window has
        // closed.
        const test::WhenShown user(L"Coordinates", [&](HWND input) {
            EXPECT_EQ(moduleOf(input), birthClass->moduleInstance());
            SetWindowTextW(FindWindowExW(input, nullptr, L"EDIT", nullptr), text);
            PostMessageW(input, WM_COMMAND, IDOK, 0);
        });
        rollout.mouse(IDC_TEMPERATURE_DIAGRAM, WM_LBUTTONDBLCLK, 0.5f, 0.0f);
        return birth.curve(u"td")[4].x;
    };
    {
        const test::LibraryLog log;
        standin::RenderLibrary renderLibrary;
        scene.quiet = false;
        INode& node = addSimulator("none.tuv");
        IVolumeShader3dsMax* shader = renderLibrary.createVolumeShaderRuxoMax(&node, node.objectReference());
        shader->getVolumeShader()->getProgressCallback();
        const HWND progress = test::findShownWindow(L"Zorvane Operation");
        EXPECT_EQ(moduleOf(progress), GetModuleHandleW(L"zorvane_ruxo.dll"));
        EXPECT_NEAR(typePeak(L"x=901 y=1"), 901, 0.01f);

        const Operator force = add(forceClass), sample = add(sampleClass);
        const Rollout forces = open(force), samples = open(sample);
        forces.type(IDC_INFLUENCE, L"40");
        forces.click(IDC_DELETE_OUTSIDE);
        panel.pickedNode = &node;
        samples.click(IDC_PICK_NODE);
        EXPECT_EQ(
            std::tuple(force.get(u"influence"), force.get(u"delete_outside"), sample.block().getNode(0)),
            std::tuple(40.0f, 1.0f, &node));
        close(force);
        close(sample);
        EXPECT_FALSE(IsWindow(forces.dialog) || IsWindow(samples.dialog));
        // The shader goes back to the library that made it before the end of the block unloads
        // that library.
        renderLibrary.deleteVolumeShaderRuxoMax1(shader);
    }
    EXPECT_EQ(GetModuleHandleW(L"zorvane_ruxo.dll"), nullptr);
    // The input window must still work after the other library has gone, and the new value 902
    // keeps a leftover 901 from passing.
    EXPECT_NEAR(typePeak(L"x=902 y=1"), 902, 0.01f);
}

} // namespace

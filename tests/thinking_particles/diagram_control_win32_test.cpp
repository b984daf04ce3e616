/*
 * Drives the curve control as a real window in a dialog on the desktop. Input goes in as messages
 * sent straight to the control or as mouse events that the system routes, and the control reports
 * its edits by WM_NOTIFY to dialogProc, which passes them to the shared table. The tests then
 * compare that table, the editor's state and pixels on the screen. SetUp clears the stored mark
 * size and refills the table before it opens the dialog; TearDown checks that the control is gone
 * and that no gesture is left open.
 */
#include "foundation/os/wide_text_win32.h"
#include "foundation/zorutils/ui/dialog_template.h"
#include "tests/support/desktop_win32.h"
#include "tests/support/log_capture.h"
#include "tests/support/stored_editor.h"
#include "thinking_particles/editor/diagram_control_win32.h"

#include <dlgs.h>

namespace {

using namespace ZORUtils;

/// A dialog with one curve control, which shows the default curve and stores its edits in `table`.
class DiagramControl : public testing::Test {
protected:
    static constexpr int controlId = 1155;
    // The input dialogs for coordinates and for the mark size both have their text box under this
    // id.
    static constexpr int editId = 254;
    // Static because dialogProc gets no pointer to the fixture. It outlives a test, so SetUp
    // assigns it afresh.
    static inline test::PointTable table;

    HWND dialog = nullptr;
    HWND control = nullptr;

    void SetUp() override {
        // The mark size is kept in the registry, so a size left by an earlier run would change
        // what a new control starts with.
        forgetMarkSize();
        table = {test::temperatureCurve, {}};
        // This runs before each test, so registering has to succeed again when several tests share
        // a process.
        ASSERT_TRUE(CDiagramControl::registerClass(GetModuleHandleW(nullptr)));
        open();
    }

    void TearDown() override {
        // Destroying the dialog destroys its child control too, after which the handle must no
        // longer lead to an object.
        DestroyWindow(dialog);
        EXPECT_EQ(CIWnd::fromHandle(control), nullptr);
        EXPECT_EQ(table.openGestures, 0);
        forgetMarkSize();
    }

    static void forgetMarkSize() {
        // The result is ignored, because the key does not exist until a size has been stored.
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, L"software\\kovrasoft\\MP\\DiagramControl");
    }

    static INT_PTR CALLBACK dialogProc(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message != WM_NOTIFY || wParam != controlId) return FALSE;
        const auto& [header, index] = *reinterpret_cast<DiagramNotify*>(lParam);
        // A control that is being destroyed can no longer be looked up.
        CDiagramControl* sender = CDiagramControl::fromHandle(header.hwndFrom);
        // An empty diagram stands in when there is no control to ask, so that the end of a gesture
        // is still counted during destruction.
        table.hear(sender ? sender->editor().diagram() : Diagram(), DiagramEvent(header.code), int(index));
        return FALSE;
    }

    void open() {
        ZorDlgCtor layout;
        layout.setDialog(u"Rollout", {50, 50, 300, 200}, WS_POPUP | WS_VISIBLE);
        dialog = CreateDialogIndirectW(GetModuleHandleW(nullptr),
                                       reinterpret_cast<const DLGTEMPLATE*>(layout.build().data()), nullptr,
                                       dialogProc);
        // For a child window the menu argument carries its id, which comes back as the wParam of
        // WM_NOTIFY.
        control = CreateWindowW(L"DiagramControl", L"", WS_CHILD | WS_VISIBLE | 0x0004, 10, 10, 306, 206,
                                dialog, HMENU(controlId), GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(CDiagramControl::fromHandle(control), nullptr);
        table.loadInto(editor());
        // The middle knot lies at y = 1, so this range leaves room above and below it for
        // dragging.
        editor().setRange(PlaneAxis::y, {-0.5f, 1.5f});
        // Real mouse input needs the dialog in front. The cursor is parked outside it, so that it
        // causes no stray moves over the control.
        SetForegroundWindow(dialog);
        SetCursorPos(0, 0);
        test::pumpMessages();
    }

    DiagramEditor& editor() { return CDiagramControl::fromHandle(control)->editor(); }

    POINT toClient(PixelPoint at) const {
        // The editor counts y upwards from the bottom row: in a client area 200 pixels high, 0
        // becomes 199 and 199 becomes 0.
        return {at.x, CIWnd::fromHandle(control)->clientSize().height - 1 - at.y};
    }

    POINT toScreen(PixelPoint at) const {
        POINT point = toClient(at);
        ClientToScreen(control, &point);
        return point;
    }

    void send(UINT message, PixelPoint at, WPARAM wParam = 0) {
        // Windows gives the position of a wheel message in screen coordinates, that of the other
        // mouse messages in client coordinates.
        const POINT point = message == WM_MOUSEWHEEL ? toScreen(at) : toClient(at);
        SendMessageW(control, message, wParam, MAKELPARAM(point.x, point.y));
    }

    /// Works the mouse itself, so that the system routes the messages.
    void useMouse(DWORD button, PixelPoint at) {
        SetCursorPos(toScreen(at).x, toScreen(at).y);
        // The events are only queued here, so the messages have to be pumped before a test looks
        // at the outcome. A button of 0 gives a mere move.
        mouse_event(button | MOUSEEVENTF_MOVE, 0, 0, 0, 0);
        test::pumpMessages();
    }

    void command(EditorCommand id) { SendMessageW(control, WM_COMMAND, WPARAM(id), 0); }

    static auto typing(const wchar_t* text) {
        return [text](HWND input) {
            SetDlgItemTextW(input, editId, text);
            // Posted rather than sent, so that the dialog closes from its own message loop after
            // this callback has returned.
            PostMessageW(input, WM_COMMAND, IDOK, 0);
        };
    }

    COLORREF colorAt(PixelPoint at) {
        // Paints what is still pending first; otherwise the pixel could show the state before the
        // last edit.
        UpdateWindow(control);
        const HDC screen = GetDC(control);
        const COLORREF color = GetPixel(screen, toClient(at).x, toClient(at).y);
        ReleaseDC(control, screen);
        return color;
    }
};

TEST_F(DiagramControl, PaintsAndDragsAKnotUnderTheRealMouse) {
    EXPECT_EQ(editor().diagram().mode(), DiagramMode::monotone);
    const PixelPoint knot = editor().pointScreenPos(4);
    EXPECT_EQ(colorAt(knot), RGB(255, 0, 0));
    useMouse(MOUSEEVENTF_LEFTDOWN, knot);
    EXPECT_EQ(GetCapture(), control);
    EXPECT_EQ(GetFocus(), control);
    // Editor coordinates grow upwards, so this drags the knot down, by about a quarter of the
    // visible 2 units: from y = 1 to 0.5.
    useMouse(0, knot - PixelPoint{0, 50});
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_SIZEALL));
    useMouse(MOUSEEVENTF_LEFTUP, knot - PixelPoint{0, 50});
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_NEAR(table.points[4].y, 0.5f, 0.02f);
    EXPECT_EQ(colorAt(knot - PixelPoint{0, 50}), RGB(255, 0, 255));

    useMouse(0, {5, 120});
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_SIZENS));
    // Hovering over the margin changes the cursor but must leave no area waiting to be painted.
    EXPECT_FALSE(GetUpdateRect(control, nullptr, FALSE));
}

TEST_F(DiagramControl, AddsTypesAndDeletesAKnot) {
    send(WM_LBUTTONDBLCLK, {90, 170});
    // A knot is stored with its two handles, so one double click takes the table from 9 points to
    // 12.
    ASSERT_EQ(table.points.size(), 12u);
    {
        // The second double click hits the new knot and returns only after its modal dialog has
        // closed, so the helper that types must exist beforehand.
        const test::WhenShown user(L"Coordinates", typing(L"x=800 y=0.25"));
        send(WM_LBUTTONDBLCLK, {90, 170});
    }
    EXPECT_NEAR(table.points[4].x, 800, 0.01f);

    send(WM_LBUTTONDOWN, editor().pointScreenPos(4));
    SendMessageW(control, WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ(table.points.size(), 12u) << "the mouse is captured";
    send(WM_LBUTTONUP, {});
    SendMessageW(control, WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ(table.points.size(), 9u);
}

TEST_F(DiagramControl, EndsADragWhateverInterruptsIt) {
    // Ways to lose a drag: a menu, lost capture, the middle button, a zoom with Alt, and
    // destruction. Destroying the control has to come last, since the others still need it.
    const std::function<void()> interruptions[] = {[&] {
                                                       // This is the system's window class for popup menus.
                                                       // Escape closes the menu, which would otherwise hold
                                                       // up the right press.
                                                       const test::WhenShown user(L"#32768", [](HWND menu) {
                                                           PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
                                                       });
                                                       send(WM_RBUTTONDOWN, {});
                                                   },
                                                   [&] { SetCapture(dialog), ReleaseCapture(); },
                                                   [&] { send(WM_MBUTTONDOWN, {}), send(WM_MBUTTONUP, {}); },
                                                   [&] {
                                                       const test::HeldKey alt(VK_MENU);
                                                       send(WM_RBUTTONDOWN, {});
                                                   },
                                                   [&] { DestroyWindow(control); }};
    for (const auto& interrupt : interruptions) {
        send(WM_MOUSEMOVE, {});
        send(WM_LBUTTONDOWN, editor().pointScreenPos(4));
        // The press alone opens the gesture, before the mouse has moved.
        EXPECT_EQ(table.openGestures, 1);
        interrupt();
        EXPECT_EQ(table.openGestures, 0);
    }
}

TEST_F(DiagramControl, ZoomsWithTheWheelAndWithAlt) {
    const auto span = [&] { return editor().diagram().viewX.scale; };
    send(WM_MOUSEWHEEL, {150, 100}, MAKEWPARAM(0, -WHEEL_DELTA));
    // One notch down widens the view by an eighth, from 450 to 506.25, which a float holds
    // exactly.
    EXPECT_EQ(span(), 450 * 1.125f);
    // Wine reads the modifier keys afresh from its display when the cursor enters a window.
    useMouse(0, {150, 100});
    Sleep(100);
    test::pumpMessages();
    {
        const test::HeldKey alt(VK_MENU);
        useMouse(MOUSEEVENTF_LEFTDOWN, {150, 100});
        // The zoom goes on while the button is held, so the test pumps messages until the span has
        // passed a bound instead of expecting an exact value.
        ASSERT_TRUE(test::pumpUntil([&] { return span() < 400; }));
        useMouse(MOUSEEVENTF_LEFTUP, {150, 100});
        EXPECT_EQ(GetCapture(), nullptr);
        useMouse(MOUSEEVENTF_RIGHTDOWN, {150, 100});
        EXPECT_TRUE(test::pumpUntil([&] { return span() > 600; }));
        // With Alt held the presses only zoom; they must not move or add a point.
        EXPECT_EQ(table.points, test::temperatureCurve);
    }
    // The first message after Alt has gone up ends the zoom, and must still arrive.
    DestroyWindow(control);
    // The system's own button state outlives the window, so the button is released for the tests
    // that follow.
    mouse_event(MOUSEEVENTF_RIGHTUP, 0, 0, 0, 0);
}

TEST_F(DiagramControl, TransformsTheValuesWithControlHeld) {
    // Wine takes the modifier keys afresh from its display once the dialog has the focus.
    Sleep(100);
    test::pumpMessages();
    // The messages below carry no MK_CONTROL, so the control has to learn of the key from the
    // keyboard state.
    const test::HeldKey key(VK_CONTROL);
    const PixelPoint knot = editor().pointScreenPos(4);
    send(WM_MBUTTONDOWN, {150, 100});
    send(WM_MOUSEMOVE, {150, 50}, MK_MBUTTON);
    send(WM_MBUTTONUP, {150, 50});
    // View and values move together: the knot keeps its pixel while the drag of 50 pixels raises
    // its value from 1 to about 1.5.
    EXPECT_EQ(editor().pointScreenPos(4), knot);
    EXPECT_NEAR(table.points[4].y, 1.5f, 0.02f);
}

TEST_F(DiagramControl, RunsTheCommandChosenFromItsMenu) {
    HMENU menu = nullptr;
    const test::WhenShown user(L"#32768", [&](HWND popup) {
        // The handle is kept to check at the end that the menu has been destroyed.
        menu = HMENU(SendMessageW(popup, MN_GETHMENU, 0, 0));
        EXPECT_EQ(GetMenuItemCount(menu), 11);
        EXPECT_EQ(GetMenuState(menu, 61440, MF_BYCOMMAND), UINT(MF_ENABLED));
        EXPECT_EQ(GetMenuState(menu, 61443, MF_BYCOMMAND), UINT(MF_GRAYED));
        EXPECT_EQ(GetMenuState(menu, 61696, MF_BYCOMMAND), UINT(MF_CHECKED));
        // In a freshly opened menu, Up goes to the last entry, and Return then runs it. Here that
        // entry ends the smoothness of the knot under the cursor.
        for (const WPARAM key : {VK_UP, VK_RETURN}) PostMessageW(popup, WM_KEYDOWN, key, 0);
    });
    send(WM_RBUTTONDOWN, editor().pointScreenPos(4));
    EXPECT_TRUE(test::pumpUntil([&] { return !editor().diagram().curve.isSmooth(4); }));
    EXPECT_FALSE(IsMenu(menu));
}

TEST_F(DiagramControl, RemembersAMarkSizeWithinItsLimits) {
    EXPECT_EQ(editor().markSize, 9);
    const test::LogCapture log;
    // Numbers beyond the limits are silently brought to 0 or 100. Text that is no number is logged
    // and leaves the last size, 15, in place.
    const std::pair<const wchar_t*, int> entries[] = {{L"-5", 0}, {L"250", 100}, {L"15", 15}, {L"big", 15}};
    for (const auto& [text, size] : entries) {
        const test::WhenShown user(L"Mark size", typing(text));
        command(EditorCommand::markSize);
        EXPECT_EQ(editor().markSize, size);
    }
    EXPECT_EQ(log.text(), "[ERROR] Invalid input\n");
    // A new control must start with the remembered size. Opening again also replaces both handles,
    // so TearDown destroys the second dialog.
    DestroyWindow(dialog);
    open();
    EXPECT_EQ(editor().markSize, 15);
}

TEST_F(DiagramControl, SurvivesBeingClosedWhileItAsks) {
    const test::WhenShown user(L"Coordinates", [&](HWND input) {
        // The control goes away first and the answer arrives afterwards, so the returning double
        // click must no longer touch the editor or the table.
        DestroyWindow(control);
        typing(L"x=800 y=0.25")(input);
    });
    send(WM_LBUTTONDBLCLK, editor().pointScreenPos(4));
    EXPECT_EQ(table.points, test::temperatureCurve);
}

TEST_F(DiagramControl, SavesAndLoadsThroughTheFileDialogs) {
    std::string path = test::scratchPath("kurve \u00E4");
    // The scratch path uses forward slashes, whereas the file dialogs are given backslashes.
    std::ranges::replace(path, '/', '\\');
    const auto choose = [&](EditorCommand id, const wchar_t* title) {
        const test::WhenShown user(title, [&](HWND chooser) {
            EXPECT_EQ(GetWindow(chooser, GW_OWNER), dialog);
            // Which of the two ids the name box has depends on the kind of file dialog. Setting
            // the text of an absent control merely fails.
            for (const int nameBox : {edt1, cmb13})
                SetDlgItemTextW(chooser, nameBox, os::WideText(path.c_str()));
            PostMessageW(chooser, WM_COMMAND, IDOK, 0);
        });
        command(id);
    };
    choose(EditorCommand::save, L"Save As");
    // Leaves 3 points, so that the 9 expected later can only come from the file.
    command(EditorCommand::clear);
    ASSERT_EQ(table.points.size(), 3u);
    // The name was typed without an extension, so finding the file under this path shows that
    // saving has added it.
    path += ".dgm";
    choose(EditorCommand::load, L"Open");
    ASSERT_EQ(table.points.size(), 9u);
    EXPECT_NEAR(table.points[4].x, 900, 0.01f);

    // A point count that the file cannot hold.
    std::string damaged = test::readFile(path);
    // Read as a little-endian integer, these bytes are 2147483647. The explicit length makes the
    // replacement independent of string termination.
    damaged.replace(4, 4, "\xff\xff\xff\x7f", 4);
    test::writeFile(path, damaged);
    // Captures the view as well as the points, because a failed load must leave the editor
    // untouched and not just the table.
    const auto shown = [&] {
        const Diagram& diagram = editor().diagram();
        std::vector<float> numbers = {diagram.viewX.origin, diagram.viewX.scale, diagram.viewY.origin,
                                      diagram.viewY.scale};
        for (const Bezier::Point& point : diagram.curve.points)
            numbers.insert(numbers.end(), {point.position.x, point.position.y});
        return numbers;
    };
    const std::vector<float> before = shown();
    const std::vector<Vec2f> stored = table.points;
    const test::LogCapture log;
    choose(EditorCommand::load, L"Open");
    EXPECT_EQ(log.text(), "[ERROR] Diagram control: Invalid file\n");
    EXPECT_EQ(shown(), before);
    EXPECT_EQ(table.points, stored);
}

} // namespace

/*
 * Sends random mouse, wheel, key, menu and dialog input to the temperature curve of a Birth
 * rollout, and checks after each action that the operator's table matches what the control holds.
 * The control is read by saving its curve to a file and decoding the bytes; the decoded positions
 * then steer later actions towards its points. At the end everything is undone, and the table must
 * equal the one from the start. The test runs once for each setting of the panel's
 * `updatesAtOnce`.
 */
#include "standin/host/rollout_panel.h"
#include "tests/support/desktop_win32.h"
#include "tests/support/folders.h"
#include "tests/support/random.h"
#include "tests/thinking_particles/operator_fixture.h"
#include "thinking_particles/editor/editor_window.h"
#include "thinking_particles/resources/ids.h"

#include <cstring>
#include <dlgs.h>
#include <functional>
#include <optional>

namespace {

using ZORUtils::EditorCommand;

/// What a curve file says about its curve, decoded from its bytes: each Bezier point in view coordinates,
/// and its value through the file's view. Linear axes only.
struct SavedCurve {
    std::vector<std::pair<float, float>> positions;
    std::vector<std::pair<double, double>> values;
    float scale[2] = {};

    explicit SavedCurve(const std::string& bytes) {
        // Copies the bytes, since a field may lie unaligned, and returns the given default where
        // the field would pass the end.
        const auto take = [&](size_t at, auto field) {
            if (at + sizeof(field) <= bytes.size()) std::memcpy(&field, bytes.data() + at, sizeof(field));
            return field;
        };
        const int32_t count = take(4, int32_t(-1));
        // The sign is tested before the cast, which would turn a negative count into a huge one.
        // Bytes that fail here leave both lists empty.
        if (take(0, 0) != 0xDC00 || count < 0 || bytes.size() < 26 + 12 * size_t(count)) return;
        // The view follows the points: with 3 points it starts at 8 + 36 = 44, its scales at 44
        // and 48 and its origin at 52 and 56.
        const size_t view = 8 + 12 * size_t(count);
        const float origin[2] = {take(view + 8, 0.0f), take(view + 12, 0.0f)};
        scale[0] = take(view, 0.0f);
        scale[1] = take(view + 4, 0.0f);
        for (size_t i = 0; i < size_t(count); ++i) {
            const float u = take(8 + 12 * i, 0.0f), v = take(12 + 12 * i, 0.0f);
            positions.emplace_back(u, v);
            // A position of 0.5 with origin 700 and scale 400 gives 900.
            values.emplace_back(origin[0] + double(u) * scale[0], origin[1] + double(v) * scale[1]);
        }
    }
};

bool isCursorConfined() {
    RECT bounds;
    // A free cursor's bounds are at least as wide as the primary screen.
    return GetClipCursor(&bounds) && bounds.right - bounds.left < GetSystemMetrics(SM_CXSCREEN);
}

/// Plays a user of the Birth rollout's temperature curve, with nothing but the messages that the system
/// would send. The control lives in the library, so what it holds is learnt through its "Save to File...".
struct BirthCurveUser : test::OperatorTest, testing::WithParamInterface<bool> {
    test::MainWindow mainWindow;
    standin::RolloutPanel panel;
    const test::Operator birth = add(birthClass);
    HWND control = nullptr;
    RECT client = {};
    // One fixed seed for each timing, so that a failing run can be repeated.
    test::Random random{GetParam() ? 7u : 8u};
    std::vector<std::string> savedFiles;
    SavedCurve shown{""};

    BirthCurveUser() {
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, L"software\\kovrasoft\\MP\\DiagramControl");
        panel.window = mainWindow.handle;
        panel.updatesAtOnce = GetParam();
        MoveWindow(mainWindow.handle, 0, 0, 800, 1020, TRUE);
        SetForegroundWindow(mainWindow.handle);
        // Right of the window, which is 800 wide, so that the real pointer does not hover over the
        // control.
        SetCursorPos(1000, 0);
        birth.node.op.BeginEditParams(&panel, {}, nullptr);
        test::pumpMessages();
        control = GetDlgItem(HWND(panel.rollouts.at(0)->window()), IDC_TEMPERATURE_DIAGRAM);
        GetClientRect(control, &client);
    }
    // The body runs before the members are destroyed, so the panel and the main window still exist
    // while the system leaves the scene.
    ~BirthCurveUser() override { scene.remove(system); }

    void send(UINT message, POINT at, WPARAM wParam = 0) {
        // The wheel message carries screen coordinates, the other mouse messages client ones.
        if (message == WM_MOUSEWHEEL) ClientToScreen(control, &at);
        SendMessageW(control, message, wParam, MAKELPARAM(at.x, at.y));
        test::pumpMessages();
    }
    void command(EditorCommand id) {
        SendMessageW(control, WM_COMMAND, WPARAM(id), 0);
        test::pumpMessages();
    }
    /// Answers the next window of that title with `action`, while `step` runs.
    void answering(const wchar_t* title, std::function<void(HWND)> action,
                   const std::function<void()>& step) {
        // Must wait before the step starts, because the step does not return until the dialog or
        // menu has closed.
        const test::WhenShown user(title, std::move(action));
        step();
    }
    void choosePath(EditorCommand use, std::string path) {
        // The dialogs take a path with slashes for a pattern.
        std::ranges::replace(path, '/', '\\');
        answering(
            use == EditorCommand::save ? L"Save As" : L"Open",
            [&](HWND chooser) {
                // The name box is `edt1` or `cmb13`, depending on the dialog's style. Setting the
                // one that is absent merely fails.
                for (const int nameBox : {edt1, cmb13}) SetDlgItemTextA(chooser, nameBox, path.c_str());
                // Posted, so that this action returns before the dialog handles it and closes.
                PostMessageW(chooser, WM_COMMAND, IDOK, 0);
            },
            [&] { command(use); });
    }

    /// The client point of a curve point; view coordinates run up from the bottom.
    POINT pixelOf(const std::pair<float, float>& position) const {
        // Points can lie far outside the view. The clamp keeps the cast to int defined and the
        // result within the signed 16 bits that a mouse message has for each coordinate.
        const int x = int(std::clamp(position.first * float(client.right), -30000.0f, 30000.0f));
        const int y = int(std::clamp(position.second * float(client.bottom), -30000.0f, 30000.0f));
        // In a client area 100 high, 0 lands on row 99 and 0.5 on row 49.
        return {x, client.bottom - 1 - y};
    }
    POINT anywhere() { return {random.below(client.right + 20) - 10, random.below(client.bottom + 20) - 10}; }
    /// Often on a point, which may be a handle that cannot be picked.
    POINT target() {
        if (shown.positions.empty() || random.below(3) == 0) return anywhere();
        return pixelOf(shown.positions[size_t(random.below(int(shown.positions.size())))]);
    }
    /// Far from every point, so that a double click there adds one.
    std::optional<POINT> emptyPlace() {
        // A crowded view may offer no such place in 20 tries; the result is then empty and the
        // caller skips its double click.
        for (int attempt = 0; attempt < 20; ++attempt) {
            const POINT at = {20 + random.below(client.right - 40), 20 + random.below(client.bottom - 40)};
            if (std::ranges::none_of(shown.positions, [&](const auto& position) {
                    const POINT point = pixelOf(position);
                    return std::abs(point.x - at.x) < 12 && std::abs(point.y - at.y) < 12;
                }))
                return at;
        }
        return {};
    }

    void drag() {
        const POINT from = target();
        send(WM_LBUTTONDOWN, from, MK_LBUTTON);
        for (int move = random.below(4); move > 0; --move) send(WM_MOUSEMOVE, anywhere(), MK_LBUTTON);
        switch (random.below(4)) {
        // Another window takes the mouse in the middle of the drag, so the control gets no button
        // release. Letting go at once leaves no window with the capture, as `expectTableShown`
        // demands.
        case 0: SetCapture(mainWindow.handle), ReleaseCapture(); break;
        case 1:
            // The middle button goes down and up while the left one is still held.
            send(WM_MBUTTONDOWN, from, MK_LBUTTON | MK_MBUTTON);
            send(WM_MBUTTONUP, from, MK_LBUTTON);
            send(WM_LBUTTONUP, from);
            break;
        default: send(WM_LBUTTONUP, anywhere()); break;
        }
    }
    void pan() {
        // Declared outside the `if`, so that the key stays down until the pan is over.
        std::optional<test::HeldKey> held;
        if (random.below(2)) held.emplace(VK_CONTROL);
        send(WM_MBUTTONDOWN, anywhere(), MK_MBUTTON);
        send(WM_MOUSEMOVE, anywhere(), MK_MBUTTON);
        send(WM_MBUTTONUP, anywhere());
    }
    void wheel() {
        std::optional<test::HeldKey> held;
        if (random.below(2)) held.emplace(VK_CONTROL);
        // The turn travels in the high word; the low word, which would name held buttons, is 0.
        send(WM_MOUSEWHEEL, anywhere(), MAKEWPARAM(0, random.below(2) ? WHEEL_DELTA : -WHEEL_DELTA));
    }
    void pick() {
        const POINT at = target();
        send(WM_LBUTTONDOWN, at, MK_LBUTTON);
        send(WM_LBUTTONUP, at);
    }
    void fromMenu(EditorCommand id) {
        // The menu's own loop ends with Escape; the command then comes as the menu would send it.
        answering(
            L"#32768", [](HWND menu) { PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0); },
            [&] { send(WM_RBUTTONDOWN, target(), MK_RBUTTON); });
        command(id);
    }
    void typeCoordinates() {
        if (shown.values.empty()) return;
        const auto [x, y] = shown.values[size_t(random.below(int(shown.values.size())))];
        const std::wstring text = L"x=" + std::to_wstring(x + random.uniform(-30, 30)) + L" y=" +
                                  std::to_wstring(random.uniform(-0.2f, 1.2f));
        // Rounds to the middle of a group of three, the knot: index 5 gives 5 / 3 * 3 + 1 = 4.
        const POINT knot =
            pixelOf(shown.positions[size_t(random.below(int(shown.positions.size())) / 3 * 3 + 1)]);
        // A knot outside the client area cannot be clicked.
        if (knot.x < 0 || knot.x >= client.right || knot.y < 0 || knot.y >= client.bottom) return;
        // The command carries no position, so the click has to tell the control which knot is
        // meant.
        send(WM_LBUTTONDOWN, knot, MK_LBUTTON);
        send(WM_LBUTTONUP, knot);
        answering(
            L"Coordinates",
            [&](HWND input) {
                SetWindowTextW(FindWindowExW(input, nullptr, L"EDIT", nullptr), text.c_str());
                PostMessageW(input, WM_COMMAND, IDOK, 0);
            },
            [&] { command(EditorCommand::editMark); });
    }

    void actAtRandom() {
        switch (random.below(12)) {
        case 0:
        case 1:
        case 2: return drag();
        case 3: return pan();
        case 4: return wheel();
        case 5: pick(); return SendMessageW(control, WM_KEYDOWN, VK_DELETE, 0), test::pumpMessages();
        case 6:
            if (const std::optional<POINT> at = emptyPlace()) send(WM_LBUTTONDBLCLK, *at);
            return;
        case 7: return fromMenu(EditorCommand::addMark);
        case 8: return pick(), command(random.below(2) ? EditorCommand::smooth : EditorCommand::fitInView);
        case 9: return typeCoordinates();
        // Clears in one of 48 actions on average, so that the curve is seldom emptied.
        case 10: return random.below(4) == 0 ? command(EditorCommand::clear) : drag();
        default:
            // Does nothing until a saved file has been kept.
            if (!savedFiles.empty())
                choosePath(EditorCommand::load, savedFiles[random.below(int(savedFiles.size()))]);
            return;
        }
    }

    /// Learns what the control holds, and compares it with its table.
    void expectTableShown() {
        // An open hold, a confined cursor or a captured mouse would mean that the last action left
        // its gesture unfinished. These are tested before the save dialog opens.
        ASSERT_FALSE(scene.history.Holding());
        ASSERT_FALSE(isCursorConfined());
        ASSERT_EQ(GetCapture(), nullptr);
        // The name changes only when a file is kept, so other saves overwrite the last one. After
        // eight kept files the names repeat, and older entries of the list then lead to newer
        // curves.
        const std::string path = test::scratchPath("shown" + std::to_string(savedFiles.size() % 8) + ".dgm");
        choosePath(EditorCommand::save, path);
        shown = SavedCurve(test::readFile(path));
        if (random.below(4) == 0) savedFiles.push_back(path);
        const std::vector<Point3> table = birth.curve(u"td");
        ASSERT_EQ(table.size(), shown.values.size());
        for (size_t i = 0; i < table.size(); ++i) {
            const auto [x, y] = shown.values[i];
            // Tested first, because an infinite value would make the tolerance below infinite as
            // well and pass.
            ASSERT_TRUE(std::isfinite(x) && std::isfinite(y) && std::isfinite(table[i].x)) << i;
            // The file holds single-precision positions within a view, so the error grows with the
            // value and with the view's scale. For 900 at a scale of 400 the tolerance is 0.13.
            ASSERT_NEAR(table[i].x, x, 1e-4 * (std::abs(x) + std::abs(shown.scale[0]))) << i;
            ASSERT_NEAR(table[i].y, y, 1e-4 * (std::abs(y) + std::abs(shown.scale[1]))) << i;
        }
    }
};

INSTANTIATE_TEST_SUITE_P(Updated, BirthCurveUser, testing::Bool(),
                         [](const auto& timing) { return timing.param ? "AtOnce" : "Later"; });

TEST_P(BirthCurveUser, SeesEveryGestureStoredAndUndoneInTheTable) {
    const std::vector<Point3> first = birth.curve(u"td");
    // Also fills `shown`, so that the first action already has points to aim at.
    expectTableShown();
    // A failed ASSERT leaves only the function it stands in, so the loop has to look for failures
    // itself.
    for (int gesture = 0; gesture < 100 && !HasFailure(); ++gesture) {
        SCOPED_TRACE(gesture);
        actAtRandom();
        expectTableShown();
    }
    while (scene.history.undo()) test::pumpMessages();
    // Compared exactly: undo has to bring back the very same points, with no tolerance.
    EXPECT_EQ(birth.curve(u"td"), first);
}

} // namespace

/*
 * Checks the window class on a real desktop: who owns the object behind a window, when the back
 * buffer is painted, how mouse positions are converted, and the modal text input. Probe records
 * the calls it receives, and its count of live objects reveals ownership. Messages are sent or
 * posted by the tests themselves, so the expected counts are exact.
 */
#include "foundation/os/module.h"
#include "foundation/zorutils/ui/window_win32.h"
#include "tests/support/desktop_win32.h"
#include "tests/support/heap_faults.h"

#include <thread>

namespace {

using namespace ZORUtils;

struct Probe final : CIWnd {
    static inline int alive = 0;
    int paints = 0;
    int paintsWanted = 0;
    int keys = 0;
    int commands = 0;
    PixelPoint mouse;

    Probe() { ++alive; }
    ~Probe() override { --alive; }
    static CIWnd* make() { return new Probe; }
    bool open() { return create({60, 40}, L"Probe", nullptr, WS_POPUP | WS_VISIBLE, 0); }

    void onPaint(const PAINTSTRUCT&) override {
        // Asks for another paint from within a paint until the wanted number is reached. With the
        // default of 0 it never asks.
        if (++paints < paintsWanted) repaint();
        canvas().fill(0x0000FF);
    }
    void onMouseMove(PixelPoint to, WPARAM) override { mouse = to; }
    void onMouseWheel(PixelPoint at, WPARAM, int) override { mouse = at; }
    void onKeyDown(WPARAM, LPARAM) override { ++keys; }
    void onCommand(int) override { ++commands; }
};

// Creates a window without an object, so the factory registered for the class has to supply one.
HWND createOfClass(const wchar_t* name) {
    return CreateWindowW(name, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, GetModuleHandleW(nullptr),
                         nullptr);
}

TEST(Window, OwnsAFactoryMadeObjectAndKeepsTheFirstFactory) {
    const HINSTANCE program = GetModuleHandleW(nullptr);
    ASSERT_TRUE(CIWnd::registerClass(program, L"Probe", Probe::make, nullptr));
    // Registering a known name succeeds but changes nothing. If this factory took over, it would
    // return null and the windows below could not be created.
    ASSERT_TRUE(CIWnd::registerClass(
        program, L"Probe", []() -> CIWnd* { return nullptr; }, nullptr));
    EXPECT_FALSE(CIWnd::registerClass(program, std::wstring(64, L'x').c_str(), Probe::make, nullptr));

    test::failEachAllocation([](const test::HeapFault& fault) {
        const HWND window = createOfClass(L"Probe");
        // A failed allocation must fail the whole creation and leave no object behind.
        EXPECT_EQ(window == nullptr, fault.struck());
        EXPECT_EQ(Probe::alive, window ? 1 : 0);
        DestroyWindow(window);
        EXPECT_EQ(Probe::alive, 0);
        EXPECT_EQ(CIWnd::fromHandle(window), nullptr);
    });
}

TEST(Window, LeavesACreatorsObjectAliveAndGoesWithIt) {
    Probe probes[3];
    for (Probe& probe : probes) ASSERT_TRUE(probe.open());
    EXPECT_FALSE(probes[0].open());
    // Destroying the window only detaches a creator's object. The other two must still be found by
    // their handles.
    DestroyWindow(probes[1].window());
    EXPECT_EQ(probes[1].window(), nullptr);
    for (const int i : {0, 2}) EXPECT_EQ(CIWnd::fromHandle(probes[i].window()), &probes[i]);

    auto* doomed = new Probe;
    ASSERT_TRUE(doomed->open());
    const HWND window = doomed->window();
    // Windows lets only the creating thread destroy a window. The handle loses its object at once,
    // but the window itself goes when this thread pumps its messages.
    std::thread([doomed] { delete doomed; }).join();
    EXPECT_EQ(CIWnd::fromHandle(window), nullptr);
    EXPECT_TRUE(test::pumpUntil([window] { return !IsWindow(window); }));
}

TEST(Window, PaintsItsBackBufferOnlyWhenDirty) {
    Probe probe;
    ASSERT_TRUE(probe.open());
    UpdateWindow(probe.window());
    // An unchanged size must not make the buffer dirty, so the redraw shows the old picture
    // without calling onPaint.
    probe.resizeBackBuffer({60, 40});
    RedrawWindow(probe.window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(probe.paints, 1);
    const HDC screen = GetDC(probe.window());
    EXPECT_EQ(GetPixel(screen, 5, 5), RGB(255, 0, 0));
    ReleaseDC(probe.window(), screen);

    // A popup without a border has a client area as large as the window, so the canvas becomes 80
    // by 30 and needs a new paint.
    MoveWindow(probe.window(), 0, 0, 80, 30, TRUE);
    UpdateWindow(probe.window());
    EXPECT_EQ(probe.paints, 2);
    EXPECT_EQ(probe.canvas().size(), (PixelSize{80, 30}));
    probe.resizeBackBuffer({0, 30});
    EXPECT_EQ(probe.canvas().size(), (PixelSize{1, 1}));
}

TEST(Window, PaintsAgainWhenAPaintAsksForIt) {
    Probe probe;
    probe.paintsWanted = 2;
    ASSERT_TRUE(probe.open());
    // The first update paints and asks again, the second paints once more, and the third finds
    // nothing to do.
    for (int time = 0; time < 3; ++time) UpdateWindow(probe.window());
    EXPECT_EQ(probe.paints, 2);
}

TEST(Window, GivesSignedClientPointsFromTheBottomOfAFlippedCanvas) {
    Probe probe;
    ASSERT_TRUE(probe.open());
    SendMessageW(probe.window(), WM_RBUTTONDOWN, MK_RBUTTON, 0);
    EXPECT_EQ(probe.heldButtons(), CIWnd::Button::right);
    // The coordinates are packed as 16-bit words, and without sign extension -7 would arrive as
    // 65529. The empty button state also clears the right button, though no release was sent.
    SendMessageW(probe.window(), WM_MOUSEMOVE, 0, MAKELPARAM(-7, 3));
    EXPECT_EQ(probe.mouse, (PixelPoint{-7, 3}));
    EXPECT_FALSE(probe.heldButtons().any());

    probe.canvas().flags.set(CanvasFlag::flipped);
    // Wheel messages carry screen coordinates, unlike mouse moves. In a flipped canvas 40 pixels
    // high, row 3 from the top is 40 - 1 - 3 = 36 from the bottom.
    POINT screen = {10, 3};
    ClientToScreen(probe.window(), &screen);
    SendMessageW(probe.window(), WM_MOUSEWHEEL, 0, MAKELPARAM(screen.x, screen.y));
    EXPECT_EQ(probe.mouse, (PixelPoint{10, 36}));
}

TEST(Window, BelongsToItsOwnLibraryEvenAfterAReload) {
    Probe probe;
    ASSERT_TRUE(probe.open());
    // The second round shows that unloading leaves nothing behind that keeps the library from
    // opening its window again. The handle must not be taken for one of this program's own
    // objects.
    for (int load = 0; load < 2; ++load) {
        const os::ModuleHandle library = os::loadModule("second_window_library.dll");
        const auto openWindow = os::findFunction<bool(void (*)(HWND))>(library, "openWindow");
        ASSERT_NE(openWindow, nullptr);
        EXPECT_TRUE(openWindow([](HWND foreign) { EXPECT_EQ(CIWnd::fromHandle(foreign), nullptr); }));
        os::freeModule(library);
    }
}

TEST(Input, ReturnsTheTextOnlyWhenConfirmed) {
    const struct {
        UINT message;
        WPARAM wParam;
        const wchar_t* expected;
    } cases[] = {{WM_KEYDOWN, VK_RETURN, L"abcde"},
                 {WM_COMMAND, IDOK, L"abcde"},
                 {WM_KEYDOWN, VK_ESCAPE, L"old"},
                 {WM_CLOSE, 0, L"old"}};
    for (const auto& ending : cases) {
        const test::WhenShown user(L"Name", [&](HWND input) {
            EXPECT_EQ(test::textOf(GetFocus()), L"old");
            SetWindowTextW(GetFocus(), L"abcdefgh");
            // Keys go to the focused text field, as they would from a keyboard, while commands and
            // closing go to the input window itself.
            PostMessageW(ending.message == WM_KEYDOWN ? GetFocus() : input, ending.message, ending.wParam, 0);
        });
        // Six characters hold five and the terminator, so the confirmed "abcdefgh" is cut to
        // "abcde". Any other ending leaves "old" in place.
        wchar_t text[6] = L"old";
        EXPECT_EQ(CIWnd::Input(L"Name", text, 6, nullptr), ending.expected[0] == L'a');
        EXPECT_STREQ(text, ending.expected);
        EXPECT_EQ(test::findShownWindow(L"Name"), nullptr);
    }
}

TEST(Input, KeepsOnlyTheUsersInputFromOtherWindowsAndPassesOnQuit) {
    Probe other;
    ASSERT_TRUE(other.open());
    const test::WhenShown user(L"Name", [&](HWND) {
        PostMessageW(other.window(), WM_KEYDOWN, 'A', 0);
        PostMessageW(other.window(), WM_COMMAND, 5, 0);
        // Quitting ends the input unconfirmed, and the message must be posted again for the outer
        // loop below, which then reads the 7.
        PostQuitMessage(7);
    });
    wchar_t text[6] = {};
    EXPECT_FALSE(CIWnd::Input(L"Name", text, 6, other.window()));
    // Key presses for other windows are swallowed while the input is open, but their commands are
    // still delivered.
    EXPECT_EQ(other.keys, 0);
    EXPECT_EQ(other.commands, 1);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0)) DispatchMessageW(&message);
    EXPECT_EQ(message.wParam, 7u);
}

} // namespace

#include "foundation/zorutils/ui/window_win32.h"

namespace ZORUtils {
namespace {

constexpr int editId = 254;

bool isUserInput(UINT message) {
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
           (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
           (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK);
}

/// The window of `CIWnd::Input`.
class InputDlg final : public CIWnd {
public:
    bool open(const wchar_t* title, const wchar_t* text, HWND parent) {
        if (!create({300, 50}, title, parent, WS_CAPTION | WS_SYSMENU, WS_EX_TOOLWINDOW)) return false;
        const auto [width, height] = clientSize();
        addChild(L"BUTTON", L"OK", {width / 2 - 50, height - 25}, {100, 20}, IDOK);
        const HWND edit =
            addChild(L"EDIT", text, {2, 2}, {width - 4, 20}, editId, ES_AUTOHSCROLL, WS_EX_CLIENTEDGE);
        ShowWindow(window(), SW_SHOW);
        SetFocus(edit);
        return true;
    }

    /// Runs the thread's messages until the user has answered; true for "OK".
    bool waitForAnswer() {
        for (MSG message; window() && !isConfirmed;) {
            const BOOL received = GetMessageW(&message, nullptr, 0, 0);
            if (received == 0) PostQuitMessage(int(message.wParam));
            if (received <= 0) return false;
            if (window() && IsDialogMessageW(window(), &message)) {
                if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE) return false;
            } else if (!isUserInput(message.message)) {
                DispatchMessageW(&message);
            }
        }
        return window() != nullptr;
    }

private:
    bool isConfirmed = false;

    /// A sent message is handled inside `GetMessageW`, which then goes on waiting.
    static void wakeLoop() { PostMessageW(nullptr, WM_NULL, 0, 0); }

    bool usesBackBuffer() const override { return false; }
    void onDestroy() override { wakeLoop(); }

    void onCommand(int id) override {
        if (id != IDOK) return;
        isConfirmed = true;
        wakeLoop();
    }

    void onKeyDown(WPARAM key, LPARAM) override {
        if (key == VK_ESCAPE) DestroyWindow(window());
    }
};

} // namespace

bool CIWnd::Input(const wchar_t* title, wchar_t* text, int maxChars, HWND parent) {
    InputDlg dialog;
    if (!dialog.open(title, text, parent) || !dialog.waitForAnswer()) return false;
    GetDlgItemTextW(dialog.window(), editId, text, maxChars);
    return true;
}

} // namespace ZORUtils

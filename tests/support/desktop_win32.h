#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <utility>

namespace test {

inline void pumpMessages() {
    for (MSG message; PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE);) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

/// Delivers messages until `isDone()`; false when that takes more than a few seconds.
template <class Condition>
bool pumpUntil(Condition isDone) {
    for (const DWORD start = GetTickCount(); !isDone(); Sleep(2)) {
        if (GetTickCount() - start > 20000) return false;
        pumpMessages();
    }
    return true;
}

inline std::wstring textOf(HWND window) {
    std::wstring text(size_t(GetWindowTextLengthW(window)), 0);
    GetWindowTextW(window, text.data(), int(text.size()) + 1);
    return text;
}

/// A visible top-level window of this thread with this title or class name, or null.
inline HWND findShownWindow(const std::wstring& name) {
    for (HWND window = GetTopWindow(nullptr); window; window = GetWindow(window, GW_HWNDNEXT)) {
        if (GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId() || !IsWindowVisible(window))
            continue;
        wchar_t className[64] = {};
        GetClassNameW(window, className, 64);
        if (textOf(window) == name || className == name) return window;
    }
    return nullptr;
}

/// A plain top-level window, such as a host's main window.
struct MainWindow {
    const HWND handle = CreateWindowW(L"STATIC", L"", WS_POPUP | WS_VISIBLE, 100, 100, 800, 600, nullptr,
                                      nullptr, nullptr, nullptr);
    ~MainWindow() { DestroyWindow(handle); }
};

/// Plays the user of a modal window: calls `action(window)` once, from the modal loop, as soon as a window
/// with that title or class name shows. The test fails if none ever does. One at a time.
class WhenShown {
public:
    WhenShown(std::wstring windowName, std::function<void(HWND)> userAction)
        : name(std::move(windowName)), action(std::move(userAction)) {
        waiting = this;
    }
    WhenShown(const WhenShown&) = delete;
    ~WhenShown() {
        KillTimer(nullptr, timer);
        EXPECT_EQ(std::exchange(waiting, nullptr), nullptr) << "the window never showed";
    }

private:
    static inline WhenShown* waiting = nullptr;
    const std::wstring name;
    const std::function<void(HWND)> action;
    const UINT_PTR timer = SetTimer(nullptr, 0, 10, poll);

    static void CALLBACK poll(HWND, UINT, UINT_PTR, DWORD) {
        if (const HWND window = waiting ? findShownWindow(waiting->name) : nullptr)
            std::exchange(waiting, nullptr)->action(window);
    }
};

/// Holds a key down, as the keyboard would, until the end of the scope.
class HeldKey {
public:
    explicit HeldKey(BYTE virtualKey) : key(virtualKey) { keybd_event(key, 0, 0, 0); }
    HeldKey(const HeldKey&) = delete;
    ~HeldKey() { keybd_event(key, 0, KEYEVENTF_KEYUP, 0); }

private:
    const BYTE key;
};

} // namespace test

/*
 * Shows a progress window and keeps it responsive from inside an operation on the same thread.
 * begin shows it and disables the owner; update refreshes the readout when one is due and pumps
 * waiting messages, which is how a click on "Cancel" reaches onCommand. Once the abort flag is up,
 * update returns early until begin or setAbort clears it.
 */
#include "foundation/zorutils/ui/progress_window_win32.h"

#include "foundation/os/clock.h"
#include "foundation/os/wide_text_win32.h"
#include "foundation/zorutils/ui/ui_threads.h"

#include <commctrl.h>

namespace ZORUtils {

std::unique_ptr<RuxUtils::ProgressCallback> createProgressWindow() {
    const HostUI* host = isUIThread() ? interactiveHost() : nullptr;
    if (!host) return nullptr;
    return std::unique_ptr<RuxUtils::ProgressCallback>(
        new ZorvaneProgressWnd(HWND(host->mainWindow()), host->colors()));
}

// background is computed from colors, which works because colors is declared first. If create
// fails there are no controls, so begin, update and setText test window() before using them.
ZorvaneProgressWnd::ZorvaneProgressWnd(HWND owner, std::optional<HostColors> hostColors)
    : parent(owner), colors(hostColors), background(colors ? CreateSolidBrush(colors->background) : nullptr) {
    if (create({400, 130}, L"Zorvane Operation", parent, 0, WS_EX_COMPOSITED | WS_EX_TOOLWINDOW))
        addControls();
}

ZorvaneProgressWnd::~ZorvaneProgressWnd() {
    // The owner is enabled again before the window goes, or Windows would activate some other
    // window. The font and brush are deleted last, after the window that uses them.
    if (isShown) end();
    destroy();
    if (font) DeleteObject(font);
    if (background) DeleteObject(background);
}

void ZorvaneProgressWnd::addControls() {
    const INITCOMMONCONTROLSEX needed = {sizeof(needed), ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&needed);
    font = CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, FF_SWISS, L"Arial");

    const auto [width, height] = clientSize();
    textRow = addChild(L"STATIC", L"", {2, 7}, {width - 4, 20});
    timesRow = addChild(L"STATIC", L"", {2, 27}, {width - 4, 20});
    for (const HWND row : {textRow, timesRow}) SendMessageW(row, WM_SETFONT, WPARAM(font), FALSE);
    bar = addChild(PROGRESS_CLASSW, L"Progress", {2, 47}, {width - 4, 15});
    // PBM_SETRANGE packs both limits into 16-bit halves, and fullBar is the largest value that
    // fits.
    SendMessageW(bar, PBM_SETRANGE, 0, MAKELPARAM(0, ProgressReadout::fullBar));
    addChild(L"BUTTON", L"Cancel", {width / 2 - 50, height - 25}, {100, 20}, IDCANCEL);
}

HBRUSH ZorvaneProgressWnd::onCtlColor(HWND, HDC context) {
    if (colors) {
        SetTextColor(context, colors->text);
        SetBkColor(context, colors->background);
    }
    return background;
}

// The window class is shared and outlives this window, so it cannot hold the brush.
bool ZorvaneProgressWnd::onEraseBkgnd(HDC context) {
    RECT client;
    return background && GetClientRect(window(), &client) && FillRect(context, &client, background);
}

void ZorvaneProgressWnd::onCommand(int id) {
    // Only raises the flag; pumpMessages notices it after the dispatch and calls end.
    if (id == IDCANCEL) abortFlag = 1;
}

void ZorvaneProgressWnd::setText(const char* text) {
    if (window()) SetWindowTextW(textRow, os::WideText(text ? text : ""));
}

void ZorvaneProgressWnd::setAbort(int abort) {
    ProgressCallback::setAbort(abort);
    abortFlag = abort;
}

void ZorvaneProgressWnd::begin() {
    if (!window()) return;
    // The total is not reset, so one set before begin stays in force.
    progress = 0;
    abortFlag = 0;
    readout.start(os::tickCount());
    isShown = true;
    ShowWindow(window(), SW_SHOW);
    EnableWindow(parent, FALSE);
    update();
}

void ZorvaneProgressWnd::update() {
    if (!window() || abortFlag) return;
    if (const auto reading = readout.read(os::tickCount(), progress, total)) {
        SetWindowTextW(timesRow, os::WideText(reading->times));
        SendMessageW(bar, PBM_SETPOS, WPARAM(reading->bar), 0);
    }
    pumpMessages();
}

void ZorvaneProgressWnd::pumpMessages() {
    // A request to quit goes back only at the end: it comes before input, and would keep "Cancel" waiting.
    std::optional<int> exitCode;
    // The flag is tested before each PeekMessageW, so after "Cancel" the remaining messages stay
    // in the queue.
    for (MSG message; !abortFlag && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE);) {
        if (message.message == WM_QUIT) {
            exitCode = int(message.wParam);
            continue;
        }
        // Nothing may close a window or open a menu while an operation runs.
        if (message.message == WM_CLOSE || message.message == WM_SYSKEYDOWN) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    if (exitCode) PostQuitMessage(*exitCode);
    // The flag may have been raised by "Cancel" or by another thread during the loop; ending here
    // keeps the window calls on this thread.
    if (abortFlag) end();
}

void ZorvaneProgressWnd::end() {
    // The parent comes back even when the window was destroyed while it showed.
    if (std::exchange(isShown, false) || window()) EnableWindow(parent, TRUE);
    // Hidden only after the owner is enabled, because a disabled owner could not be activated in
    // its place.
    if (window()) ShowWindow(window(), SW_HIDE);
}

} // namespace ZORUtils

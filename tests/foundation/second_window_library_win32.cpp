// A library with its own copy of the window code, as each plug-in has.
#include "foundation/zorutils/ui/window_win32.h"

/// Calls `whileOpen` with a window of this library; true when the window is bound to this library's object.
extern "C" __declspec(dllexport) bool openWindow(void (*whileOpen)(HWND)) {
    ZORUtils::CIWnd object;
    if (!object.create({50, 50}, L"Second", nullptr, WS_POPUP, 0)) return false;
    whileOpen(object.window());
    return ZORUtils::CIWnd::fromHandle(object.window()) == &object;
}

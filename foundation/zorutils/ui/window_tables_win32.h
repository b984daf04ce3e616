#pragma once

#include "foundation/zorutils/ui/window_win32.h"

// What the window procedure looks up: this library's window classes and its live windows. Several
// user-interface threads may own windows, so both tables are locked.

namespace ZORUtils {

/// The library, or the program, that this code is linked into.
HINSTANCE ownModule();

/// Registers the class with the system and remembers its factory; true also when the name is known already.
bool addWindowClass(const WNDCLASSW& description, CIWnd::Factory factory);
/// Null for a window of a foreign class.
CIWnd::Factory findFactory(HWND window);

/// False, with the other windows still listed, when memory runs out.
bool listWindow(HWND window, CIWnd* object);
void unlistWindow(HWND window);
CIWnd* findListedWindow(HWND window);

} // namespace ZORUtils

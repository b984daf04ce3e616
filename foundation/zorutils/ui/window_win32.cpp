#include "foundation/zorutils/ui/window_win32.h"

#include "foundation/zorutils/ui/window_tables_win32.h"

#include <utility>

namespace ZORUtils {
namespace {

constexpr const wchar_t* plainClassName = L"CIWndInstantable";

CIWnd* createPlainWindow() {
    return new CIWnd;
}

/// A rectangle of the screen, centred on the client area of `window` or else of the desktop.
RECT centeredOn(HWND window, PixelSize size) {
    if (!window) window = GetDesktopWindow();
    RECT client = {};
    GetClientRect(window, &client);
    POINT corner = {client.right / 2 - size.width / 2, client.bottom / 2 - size.height / 2};
    ClientToScreen(window, &corner);
    return {corner.x, corner.y, corner.x + size.width, corner.y + size.height};
}

} // namespace

CIWnd::~CIWnd() {
    destroy();
}

void CIWnd::destroy() {
    const HWND window = std::exchange(handle, nullptr);
    if (!window) return;
    unlistWindow(window);
    // Only its own thread can destroy a window.
    if (!DestroyWindow(window)) PostMessageW(window, WM_CLOSE, 0, 0);
}

bool CIWnd::registerClass(HINSTANCE instance, const wchar_t* name, Factory factory, HBRUSH background) {
    WNDCLASSW description = {};
    description.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    description.lpfnWndProc = windowProc;
    description.hInstance = instance;
    description.hCursor = LoadCursor(nullptr, IDC_ARROW);
    description.hbrBackground = background;
    description.lpszClassName = name;
    return addWindowClass(description, factory);
}

CIWnd* CIWnd::fromHandle(HWND window) {
    return findListedWindow(window);
}

bool CIWnd::create(PixelSize size, const wchar_t* title, HWND owner, DWORD style, DWORD exStyle) {
    if (handle || !registerClass(ownModule(), plainClassName, createPlainWindow, HBRUSH(COLOR_WINDOW + 1)))
        return false;
    RECT outer = centeredOn(owner, size);
    if (style != 0) AdjustWindowRectEx(&outer, style, FALSE, exStyle);
    return CreateWindowExW(exStyle, plainClassName, title, style, outer.left, outer.top,
                           outer.right - outer.left, outer.bottom - outer.top, owner, nullptr, ownModule(),
                           this) != nullptr;
}

HWND CIWnd::addChild(const wchar_t* className, const wchar_t* text, PixelPoint at, PixelSize size, int id,
                     DWORD style, DWORD exStyle) {
    return CreateWindowExW(exStyle, className, text, WS_CHILD | WS_VISIBLE | style, at.x, at.y, size.width,
                           size.height, handle, HMENU(INT_PTR(id)), ownModule(), nullptr);
}

PixelSize CIWnd::clientSize() const {
    RECT client = {};
    GetClientRect(handle, &client);
    return {client.right, client.bottom};
}

PixelPoint CIWnd::cursorPos() const {
    POINT cursor = {};
    GetCursorPos(&cursor);
    ScreenToClient(handle, &cursor);
    return {cursor.x, backBuffer.rowOf<int>(cursor.y)};
}

void CIWnd::addStyleBits(StyleWord word, DWORD bits) {
    SetWindowLongW(handle, int(word), GetWindowLongW(handle, int(word)) | LONG(bits));
}

void CIWnd::repaint() {
    backBuffer.flags.set(CanvasFlag::dirty);
    if (handle) InvalidateRect(handle, nullptr, FALSE);
}

void CIWnd::showPopupMenu(PixelPoint at, HMENU menu, HWND owner) {
    POINT place = {at.x, backBuffer.rowOf(at.y)};
    ClientToScreen(handle, &place);
    TrackPopupMenu(menu, TPM_LEFTBUTTON, place.x, place.y, 0, owner ? owner : handle, nullptr);
    DestroyMenu(menu);
}

} // namespace ZORUtils

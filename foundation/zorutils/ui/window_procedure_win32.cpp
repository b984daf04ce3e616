#include "foundation/zorutils/ui/window_tables_win32.h"
#include "foundation/zorutils/ui/window_win32.h"

#include <windowsx.h>

namespace ZORUtils {
namespace {

const CREATESTRUCTW& creationOf(LPARAM lParam) {
    return *reinterpret_cast<const CREATESTRUCTW*>(lParam);
}

} // namespace

LRESULT CALLBACK CIWnd::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        if (!bind(window, creationOf(lParam))) return FALSE;
    } else if (CIWnd* object = fromHandle(window)) {
        if (object->preTranslate(message, wParam, lParam)) return 0;
        if (const std::optional<LRESULT> result = object->dispatch(message, wParam, lParam)) return *result;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

bool CIWnd::bind(HWND window, const CREATESTRUCTW& creation) {
    auto* object = static_cast<CIWnd*>(creation.lpCreateParams);
    const bool isFactoryMade = !object;
    if (const Factory factory = isFactoryMade ? findFactory(window) : nullptr) object = factory();
    if (!object) return false;
    if (!listWindow(window, object)) {
        if (isFactoryMade) delete object;
        return false;
    }
    object->handle = window;
    object->belongsToWindow = isFactoryMade;
    object->onNCCreate(creation);
    return true;
}

void CIWnd::unbind() {
    unlistWindow(handle);
    onDestroy();
    handle = nullptr;
    if (belongsToWindow) delete this;
}

// A handler may destroy the window, so nothing here touches the object after calling one.
std::optional<LRESULT> CIWnd::dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    if (dispatchMouse(message, wParam, lParam)) return 0;
    switch (message) {
    case WM_CREATE:
        if (usesBackBuffer()) resizeBackBuffer(clientSize());
        onCreate(creationOf(lParam));
        break;
    // A window whose creation fails half-way only gets the second of these.
    case WM_DESTROY:
    case WM_NCDESTROY: unbind(); break;
    case WM_SIZE:
        if (backBuffer.isOpen()) resizeBackBuffer({LOWORD(lParam), HIWORD(lParam)});
        onSize({LOWORD(lParam), HIWORD(lParam)}, wParam);
        break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        if (drawsFocusRect()) SendMessageW(handle, WM_NCPAINT, wholeFrame, 0);
        break;
    case WM_NCPAINT:
        if (paintFocusFrame()) return 0;
        break;
    case WM_PAINT: paint(); return 0;
    case WM_ERASEBKGND:
        if (backBuffer.hasPixels() || onEraseBkgnd(HDC(wParam))) return TRUE;
        break;
    case WM_CTLCOLORSTATIC: return LRESULT(onCtlColor(HWND(lParam), HDC(wParam)));
    case WM_COMMAND: onCommand(LOWORD(wParam)); break;
    case WM_SETCURSOR:
        if (onSetCursor(HWND(wParam), int16_t(LOWORD(lParam)), HIWORD(lParam))) return TRUE;
        break;
    case WM_KEYDOWN: onKeyDown(wParam, lParam); break;
    case WM_KEYUP: onKeyUp(wParam, lParam); break;
    case WM_CHAR: onChar(wParam, lParam); break;
    case WM_TIMER: onTimer(wParam); break;
    }
    return std::nullopt;
}

PixelPoint CIWnd::mousePoint(UINT message, LPARAM lParam) const {
    POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    if (message == WM_MOUSEWHEEL) ScreenToClient(handle, &point);
    return {point.x, backBuffer.rowOf<int>(point.y)};
}

bool CIWnd::dispatchMouse(UINT message, WPARAM wParam, LPARAM lParam) {
    const PixelPoint at = mousePoint(message, lParam);
    const auto deliver = [&](Button button, bool isDown, void (CIWnd::*handler)(PixelPoint, WPARAM)) {
        if (isDown) SetFocus(handle);
        buttons.set(button, isDown);
        (this->*handler)(at, wParam);
        return true;
    };
    switch (message) {
    case WM_LBUTTONDOWN: return deliver(Button::left, true, &CIWnd::onLButtonDown);
    case WM_MBUTTONDOWN: return deliver(Button::middle, true, &CIWnd::onMButtonDown);
    case WM_RBUTTONDOWN: return deliver(Button::right, true, &CIWnd::onRButtonDown);
    case WM_LBUTTONUP: return deliver(Button::left, false, &CIWnd::onLButtonUp);
    case WM_MBUTTONUP: return deliver(Button::middle, false, &CIWnd::onMButtonUp);
    case WM_RBUTTONUP: return deliver(Button::right, false, &CIWnd::onRButtonUp);
    case WM_LBUTTONDBLCLK: return deliver(Button::left, false, &CIWnd::onLButtonDblClk);
    case WM_MOUSEMOVE:
        if (!(wParam & MK_LBUTTON)) buttons.clear(Button::left);
        if (!(wParam & MK_MBUTTON)) buttons.clear(Button::middle);
        if (!(wParam & MK_RBUTTON)) buttons.clear(Button::right);
        onMouseMove(at, wParam);
        return true;
    case WM_MOUSEWHEEL:
        onMouseWheel(at, GET_KEYSTATE_WPARAM(wParam), GET_WHEEL_DELTA_WPARAM(wParam));
        return true;
    default: return false;
    }
}

void CIWnd::paint() {
    PAINTSTRUCT painting;
    const HDC target = BeginPaint(handle, &painting);
    if (!backBuffer.hasPixels()) {
        onPaint(painting);
    } else {
        // The mark goes first, so that `onPaint` can ask for another paint.
        const bool isDirty = backBuffer.flags.has(CanvasFlag::dirty);
        backBuffer.flags.clear(CanvasFlag::dirty);
        if (isDirty) onPaint(painting);
        backBuffer.copyTo(target);
    }
    EndPaint(handle, &painting);
}

bool CIWnd::paintFocusFrame() {
    const HWND parent = GetParent(handle);
    if (!drawsFocusRect() || GetFocus() != handle || !parent) return false;
    DefWindowProcW(handle, WM_NCPAINT, wholeFrame, 0);
    RECT frame;
    GetWindowRect(handle, &frame);
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&frame), 2);
    const HDC context = GetDC(parent);
    DrawFocusRect(context, &frame);
    ReleaseDC(parent, context);
    return true;
}

} // namespace ZORUtils

/*
 * Ties the curve editor to a Win32 window. Window messages arrive in the handlers, which pass
 * mouse, key and menu input to `diagramEditor`; the editor calls back through `askCurvePath` when
 * it needs a file name. The mode is taken from the window style at creation, before any points
 * exist.
 */
#include "thinking_particles/editor/diagram_control_win32.h"

#include "foundation/os/wide_text_win32.h"
#include "thinking_particles/editor/diagram_painter.h"

#include <commdlg.h>

namespace ZORUtils {
namespace {

CIWnd* createDiagramControl() {
    return new CDiagramControl;
}

// For a popup `GetParent` gives the owner, so the climb also passes through owned dialogs.
HWND topLevelAbove(HWND window) {
    while (const HWND parent = GetParent(window)) window = parent;
    return window;
}

void showCursorFor(Grip grip) {
    // Anything but a point or the y axis gets the horizontal arrows, so callers rule out
    // `Grip::nothing` first.
    SetCursor(LoadCursor(nullptr, grip == Grip::point   ? IDC_SIZEALL
                                  : grip == Grip::yAxis ? IDC_SIZENS
                                                        : IDC_SIZEWE));
}

} // namespace

bool CDiagramControl::registerClass(HINSTANCE instance) {
    return CIWnd::registerClass(instance, className, createDiagramControl, HBRUSH(COLOR_WINDOW + 1));
}

CDiagramControl* CDiagramControl::fromHandle(HWND window) {
    return dynamic_cast<CDiagramControl*>(CIWnd::fromHandle(window));
}

CDiagramControl::CDiagramControl() {
    canvas().flags.set(diagramCanvasFlags);
}

void CDiagramControl::onNCCreate(const CREATESTRUCTW& creation) {
    addStyleBits(StyleWord::plain, WS_BORDER);
    addStyleBits(StyleWord::extended, WS_EX_CLIENTEDGE);
    // The high word holds the general window styles. A low word of 0x0220 means `spline` with
    // `stopsAtEnds`.
    diagramEditor.setMode(RuxUtils::Flags<DiagramMode>::fromBits(LOWORD(creation.style)));
}

void CDiagramControl::onPaint(const PAINTSTRUCT&) {
    diagramEditor.applyYLimit();
    paintDiagram(canvas(), diagramEditor,
                 {.enabled = IsWindowEnabled(window()) != FALSE,
                  .splineMarkColor = GetSysColor(COLOR_BTNSHADOW),
                  .cursor = cursorPos()});
}

void CDiagramControl::addMenuItems(HMENU menu) {
    if (!diagramEditor.hasCurrentKnot()) return;
    const bool isSmooth = diagramEditor.diagram().curve.isSmooth(diagramEditor.currentPoint());
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    addMenuItem(menu, EditorCommand::smooth, L"Smooth", isSmooth ? MF_CHECKED : MF_UNCHECKED);
}

void CDiagramControl::onCommand(int id) {
    if (EditorCommand(id) == EditorCommand::markSize)
        MultiPoint::onCommand(id);
    else
        diagramEditor.runCommand(EditorCommand(id));
}

bool CDiagramControl::askCurvePath(FileUse use, std::span<char> path) {
    const HWND self = window();
    // This holds 254 UTF-16 units and the terminator. At three bytes each at most, they take 762
    // bytes in UTF-8, within the callers' 1024.
    wchar_t chosen[255] = {};
    OPENFILENAMEW request = {};
    request.lStructSize = sizeof(request);
    request.hwndOwner = topLevelAbove(self);
    request.lpstrFilter = L"*.dgm\0*.dgm\0";
    request.lpstrDefExt = L"dgm";
    request.lpstrFile = chosen;
    request.nMaxFile = DWORD(std::size(chosen));
    const BOOL isChosen = use == FileUse::save ? GetSaveFileNameW(&request) : GetOpenFileNameW(&request);
    // The control may be destroyed while the dialog is open. The lookup therefore uses the handle
    // saved beforehand, and false makes the editor return without touching its members.
    return isChosen && fromHandle(self) && os::copyAsUtf8(chosen, path);
}

void CDiagramControl::onMouseMove(PixelPoint to, WPARAM keys) {
    MultiPoint::onMouseMove(to, keys);
    // Windows sends no WM_SETCURSOR while the mouse is captured, so a drag sets its cursor here.
    if (diagramEditor.isDraggingPoint()) showCursorFor(Grip::point);
}

bool CDiagramControl::onSetCursor(HWND, int hitTestCode, UINT) {
    // The code of the client area is odd, that of the border even.
    if (hitTestCode % 2 == 0) return false;
    const Grip grip = diagramEditor.gripAt(cursorPos());
    if (grip != Grip::nothing) showCursorFor(grip);
    return grip != Grip::nothing;
}

void CDiagramControl::onKeyDown(WPARAM key, LPARAM) {
    // While the mouse is captured the key does nothing, so a drag does not lose its point.
    if (key == VK_DELETE && !hasCapture()) diagramEditor.deleteSelected();
}

} // namespace ZORUtils

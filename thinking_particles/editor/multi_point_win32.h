#pragma once

#include "foundation/zorutils/ui/window_win32.h"
#include "thinking_particles/editor/point_editor.h"

namespace ZORUtils {

/// What WM_NOTIFY carries from an editor to its parent. The header's code is a `DiagramEvent`.
struct DiagramNotify {
    NMHDR header;
    intptr_t index;
};

/// The window of a `PointEditor`. It passes the mouse on to the editor and the editor's events on to the
/// parent, and adds the context menu, the mark size setting and zooming with Alt held.
class MultiPoint : public CIWnd, public EditorWindow {
public:
    virtual PointEditor& editor() = 0;

    PixelSize viewSize() const override;
    bool isControlKeyHeld() const override;
    void notify(DiagramEvent event, int index) override;
    void requestPaint() override { repaint(); }
    void captureMouse() override { SetCapture(window()); }
    void releaseMouse() override;
    bool askText(const char* title, std::span<char> text) override;

protected:
    virtual void addMenuItems(HMENU) {}
    static void addMenuItem(HMENU menu, EditorCommand command, const wchar_t* text, UINT state = MF_ENABLED);
    bool hasCapture() const { return GetCapture() == window(); }

    void onCreate(const CREATESTRUCTW&) override;
    void onDestroy() override { editor().endGesture(); }
    void onMouseMove(PixelPoint to, WPARAM) override { editor().moveMouse(to); }
    void onLButtonDown(PixelPoint at, WPARAM) override { editor().pressLeft(at); }
    void onLButtonUp(PixelPoint, WPARAM) override { editor().endGesture(); }
    void onRButtonDown(PixelPoint at, WPARAM) override;
    void onCommand(int id) override;
    bool preTranslate(UINT& message, WPARAM& wParam, LPARAM& lParam) override;

private:
    /// Set while Alt and a button zoom.
    std::optional<PixelPoint> zoomCenter;

    void askMarkSize();
    void beginZoom(PixelPoint center);
    void stepZoom();
    void endZoom();
};

} // namespace ZORUtils

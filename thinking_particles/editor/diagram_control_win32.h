#pragma once

#include "thinking_particles/editor/diagram_editor.h"
#include "thinking_particles/editor/multi_point_win32.h"

namespace ZORUtils {

/// The curve editor: the window class "DiagramControl". The low 16 bits of a window's style are its
/// `DiagramMode`. The object belongs to its window, so keep the handle and look the object up.
class CDiagramControl final : public MultiPoint {
public:
    static constexpr const wchar_t* className = L"DiagramControl";

    /// Lets the dialogs of `instance` hold these controls.
    static bool registerClass(HINSTANCE instance);
    /// Null unless `window` is a live control of this class.
    static CDiagramControl* fromHandle(HWND window);

    CDiagramControl();

    DiagramEditor& editor() override { return diagramEditor; }
    bool askCurvePath(FileUse use, std::span<char> path) override;

private:
    DiagramEditor diagramEditor{*this};

    void addMenuItems(HMENU menu) override;
    void onNCCreate(const CREATESTRUCTW& creation) override;
    void onPaint(const PAINTSTRUCT&) override;
    void onMouseMove(PixelPoint to, WPARAM keys) override;
    void onMButtonDown(PixelPoint at, WPARAM) override { diagramEditor.pressMiddle(at); }
    void onMButtonUp(PixelPoint, WPARAM) override { diagramEditor.releaseMiddle(); }
    void onLButtonDblClk(PixelPoint at, WPARAM) override { diagramEditor.doubleClick(at); }
    void onMouseWheel(PixelPoint at, WPARAM, int delta) override { diagramEditor.turnWheel(at, delta); }
    void onCommand(int id) override;
    bool onSetCursor(HWND, int hitTestCode, UINT) override;
    void onKeyDown(WPARAM key, LPARAM) override;
};

} // namespace ZORUtils

#pragma once

#include "foundation/ruxutils/heap.h"
#include "foundation/zorutils/ui/back_buffer_win32.h"

#include <optional>
#include <windows.h>

namespace ZORUtils {

/// The `wParam` of WM_NCPAINT that stands for the whole frame.
inline constexpr WPARAM wholeFrame = 1;

/// An object bound to a native window, whose messages become calls of its handlers.
///
/// An object that calls `create` belongs to its creator and outlives its window. One that a class factory
/// made belongs to its window and is deleted with it. Each library has its own windows and classes.
class CIWnd : public RuxUtils::HeapObject {
public:
    using Canvas = BackBuffer;
    /// May return null, which fails the window's creation.
    using Factory = CIWnd* (*)();

    enum class Button : int32_t { left = 1, middle = 2, right = 4 };
    enum class StyleWord { plain = GWL_STYLE, extended = GWL_EXSTYLE };

    CIWnd() = default;
    CIWnd(const CIWnd&) = delete;
    CIWnd& operator=(const CIWnd&) = delete;
    virtual ~CIWnd();

    /// Lets dialogs of `instance` hold windows of this class, until the library unloads. The first
    /// registration of a name holds. False for a name of more than 63 characters and on failure.
    static bool registerClass(HINSTANCE instance, const wchar_t* name, Factory factory, HBRUSH background);
    /// The object of a live window, or null.
    static CIWnd* fromHandle(HWND window);

    /// Asks for a line of text in a modal window over `parent`. Only "OK" answers true and changes
    /// `text`, to at most `maxChars` characters with the terminator. Other windows get their messages
    /// meanwhile, but no input, so `parent` may be gone afterwards.
    static bool Input(const wchar_t* title, wchar_t* text, int maxChars, HWND parent);

    /// Makes a hidden window centred on `owner`, or on the desktop. `size` is that of the client area, but
    /// with a style of 0 the outer one. False on failure, and when there is a window already.
    bool create(PixelSize size, const wchar_t* title, HWND owner, DWORD style, DWORD exStyle);

    /// Null before creation and after destruction.
    HWND window() const { return handle; }
    PixelSize clientSize() const;
    /// The cursor's place as the mouse handlers would get it.
    PixelPoint cursorPos() const;
    RuxUtils::Flags<Button> heldButtons() const { return buttons; }
    void addStyleBits(StyleWord word, DWORD bits);

    Canvas& canvas() { return backBuffer; }
    void resizeBackBuffer(PixelSize size) { backBuffer.resize(size); }
    /// Has the next paint call `onPaint` again.
    void repaint();

    /// Shows a popup menu at a place in mouse coordinates and then destroys it. The choice arrives as a
    /// command at `owner`, or else at this window.
    void showPopupMenu(PixelPoint at, HMENU menu, HWND owner = nullptr);

protected:
    /// Destroys the window now, for a destructor that frees what the window uses. No handler runs.
    void destroy();
    HWND addChild(const wchar_t* className, const wchar_t* text, PixelPoint at, PixelSize size, int id = 0,
                  DWORD style = 0, DWORD exStyle = 0);
    /// A mouse message's place in client pixels; y counts from the bottom when the canvas is flipped.
    PixelPoint mousePoint(UINT message, LPARAM lParam) const;

    virtual bool usesBackBuffer() const { return true; }
    virtual void onNCCreate(const CREATESTRUCTW&) {}
    virtual void onCreate(const CREATESTRUCTW&) {}
    virtual void onDestroy() {}
    /// With a back buffer it draws on the canvas, and is called only when that is dirty.
    virtual void onPaint(const PAINTSTRUCT&) {}
    /// Null leaves a static control with the system's colours.
    virtual HBRUSH onCtlColor(HWND /*control*/, HDC) { return nullptr; }
    virtual bool onEraseBkgnd(HDC) { return false; }
    virtual void onMouseMove(PixelPoint, WPARAM /*keys*/) {}
    virtual void onLButtonDown(PixelPoint, WPARAM /*keys*/) {}
    virtual void onMButtonDown(PixelPoint, WPARAM /*keys*/) {}
    virtual void onRButtonDown(PixelPoint, WPARAM /*keys*/) {}
    virtual void onLButtonUp(PixelPoint, WPARAM /*keys*/) {}
    virtual void onMButtonUp(PixelPoint, WPARAM /*keys*/) {}
    virtual void onRButtonUp(PixelPoint, WPARAM /*keys*/) {}
    virtual void onLButtonDblClk(PixelPoint, WPARAM /*keys*/) {}
    virtual void onMouseWheel(PixelPoint, WPARAM /*keys*/, int /*delta*/) {}
    virtual void onSize(PixelSize, WPARAM /*sizeType*/) {}
    virtual void onCommand(int /*id*/) {}
    virtual bool onSetCursor(HWND, int /*hitTestCode*/, UINT /*mouseMessage*/) { return false; }
    virtual void onKeyDown(WPARAM /*key*/, LPARAM /*flags*/) {}
    virtual void onKeyUp(WPARAM /*key*/, LPARAM /*flags*/) {}
    virtual void onChar(WPARAM /*character*/, LPARAM /*flags*/) {}
    virtual void onTimer(UINT_PTR /*id*/) {}
    virtual bool drawsFocusRect() const { return true; }
    /// Sees every message first and may change it; true consumes it.
    virtual bool preTranslate(UINT& /*message*/, WPARAM&, LPARAM&) { return false; }

private:
    HWND handle = nullptr;
    bool belongsToWindow = false;
    RuxUtils::Flags<Button> buttons;
    Canvas backBuffer;

    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static bool bind(HWND window, const CREATESTRUCTW& creation);
    void unbind();
    /// Nothing when the default procedure is to follow.
    std::optional<LRESULT> dispatch(UINT message, WPARAM wParam, LPARAM lParam);
    bool dispatchMouse(UINT message, WPARAM wParam, LPARAM lParam);
    void paint();
    bool paintFocusFrame();
};

} // namespace ZORUtils

/*
 * Turns window messages into calls on the point editor, and the editor's requests into Win32
 * calls. Mouse capture ties both sides together: the editor's presses and the Alt zoom take it,
 * and losing it to another window ends whichever is running. The zoom lives in zoomCenter, which a
 * press with Alt sets, the timer's ticks read and endZoom clears. The mark size is read from the
 * registry when the window is created and written back after a valid entry.
 */
#include "thinking_particles/editor/multi_point_win32.h"

#include "foundation/os/wide_text_win32.h"
#include "foundation/ruxutils/text.h"
#include "foundation/zorutils/ui/message_box.h"
#include "thinking_particles/editor/registry_win32.h"

#include <cstdlib>

namespace ZORUtils {
namespace {

constexpr const char* markSizeName = "Mark size";
constexpr int greatestMarkSize = 100;

constexpr UINT_PTR zoomTimer = 0xFA34;
constexpr UINT zoomPeriod = 20;

/// The registry key that all windows of a class share.
struct SettingsKey {
    explicit SettingsKey(HWND window) {
        char className[64] = {};
        GetClassNameA(window, className, sizeof(className));
        RuxUtils::safeSnprintf(path, sizeof(path), "software\\kovrasoft\\MP\\%s", className);
    }
    char path[128];
};

bool isHeld(int key) {
    // The top bit of the result means that the key is down now, and it makes the SHORT negative.
    // The other bits are ignored.
    return GetAsyncKeyState(key) < 0;
}

} // namespace

PixelSize MultiPoint::viewSize() const {
    // A collapsed window has a client area of 0. At least 1 lets callers divide by either side.
    const PixelSize size = clientSize();
    return {std::max(size.width, 1), std::max(size.height, 1)};
}

bool MultiPoint::isControlKeyHeld() const {
    return isHeld(VK_CONTROL);
}

void MultiPoint::notify(DiagramEvent event, int index) {
    DiagramNotify record = {{window(), UINT_PTR(GetDlgCtrlID(window())), UINT(event)}, index};
    // SendMessageW returns only after the parent has handled the record, which may therefore live
    // on the stack. A parent must not keep the pointer.
    SendMessageW(GetParent(window()), WM_NOTIFY, record.header.idFrom, reinterpret_cast<LPARAM>(&record));
}

void MultiPoint::releaseMouse() {
    // Releasing sends WM_CAPTURECHANGED, which comes back through preTranslate to endZoom and
    // endGesture. Both clear their state before they call this, so the nested calls find nothing
    // left to end.
    if (hasCapture()) ReleaseCapture();
}

bool MultiPoint::askText(const char* title, std::span<char> text) {
    char16_t units[256] = {};
    // The smaller buffer sets the limit, terminator included: 64 for the char[64] of askMarkSize,
    // 256 at most.
    const auto maxChars = int(std::min(text.size(), std::size(units)));
    os::utf8ToUtf16(text.data(), units, maxChars - 1);
    const HWND self = window();
    // The window can be destroyed while the dialog is open, so its handle is copied beforehand and
    // looked up again afterwards. After a false result the caller must not touch its members.
    if (!Input(os::WideText(title), reinterpret_cast<wchar_t*>(units), maxChars, self) || !fromHandle(self))
        return false;
    text[os::utf16ToUtf8(units, text.data(), int32_t(text.size()) - 1)] = 0;
    return true;
}

void MultiPoint::onCreate(const CREATESTRUCTW&) {
    editor().markSize = readRegistryDword(SettingsKey(window()).path, markSizeName, editor().markSize);
}

void MultiPoint::addMenuItem(HMENU menu, EditorCommand command, const wchar_t* text, UINT state) {
    AppendMenuW(menu, MF_STRING | state, UINT_PTR(command), text);
}

void MultiPoint::onRButtonDown(PixelPoint at, WPARAM) {
    using enum EditorCommand;
    // Comes before the menu is built, because the grayed states below depend on the current point
    // that this picks.
    editor().pressRight(at);
    const HMENU menu = CreatePopupMenu();
    if (!menu) return;
    addMenuItem(menu, addMark, L"Add Mark");
    addMenuItem(menu, deleteSelected, L"Delete Selected",
                editor().canDeleteSelected() ? MF_ENABLED : MF_GRAYED);
    addMenuItem(menu, editMark, L"Edit Mark...", editor().canEditMark() ? MF_ENABLED : MF_GRAYED);
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    addMenuItem(menu, fitInView, L"Fit in View");
    addMenuItem(menu, clear, L"Clear All Marks");
    addMenuItem(menu, load, L"Load from File...");
    addMenuItem(menu, save, L"Save to File...");
    addMenuItem(menu, markSize, L"Mark size...");
    addMenuItems(menu);
    showPopupMenu(at, menu);
}

void MultiPoint::onCommand(int id) {
    if (EditorCommand(id) == EditorCommand::markSize) askMarkSize();
}

void MultiPoint::askMarkSize() {
    char text[64];
    RuxUtils::safeSnprintf(text, sizeof(text), "%d", editor().markSize);
    if (!askText(markSizeName, text)) return;
    char* end = text;
    // Reads leading digits and ignores what follows, so "12px" gives 12. Huge numbers saturate in
    // strtoll and are then clamped: 250 becomes 100, and -5 becomes 0.
    const long long entered = std::strtoll(text, &end, 10);
    if (end == text) {
        showMessageBox("Invalid input", MessageKind::error);
        return;
    }
    editor().markSize = int(std::clamp<long long>(entered, 0, greatestMarkSize));
    writeRegistryDword(SettingsKey(window()).path, markSizeName, editor().markSize);
    repaint();
}

bool MultiPoint::preTranslate(UINT& message, WPARAM& wParam, LPARAM& lParam) {
    // When this window captures again while it has the capture, lParam names the window itself,
    // and nothing must end.
    if (message == WM_CAPTURECHANGED && HWND(lParam) != window()) {
        endZoom();
        editor().endGesture();
        return false;
    }
    const bool isPress =
        message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDOWN;
    if (isPress && isHeld(VK_MENU)) {
        beginZoom(mousePoint(message, lParam));
        return true;
    }
    if (!zoomCenter) return false;
    // Alt may be released without a message to this window, so every message checks it. The next
    // timer tick notices it at the latest.
    if (message == WM_LBUTTONUP || message == WM_RBUTTONUP || !isHeld(VK_MENU)) {
        endZoom();
        // The mouse message that ends the zoom is swallowed, so the editor never sees a button go
        // up whose press it did not get.
        return message >= WM_MOUSEFIRST && message <= WM_MOUSELAST;
    }
    if (message != WM_TIMER || wParam != zoomTimer) return false;
    stepZoom();
    return true;
}

void MultiPoint::beginZoom(PixelPoint center) {
    // Must come before zoomCenter is set: it releases the capture, and the message that follows
    // would end the new zoom at once.
    editor().endGesture();
    zoomCenter = center;
    SetTimer(window(), zoomTimer, zoomPeriod, nullptr);
    captureMouse();
}

// The press was consumed, so only the system knows which button is down. It reports the physical ones.
void MultiPoint::stepZoom() {
    const PixelPoint center = *zoomCenter;
    // With swapped buttons the main button is physically the right one. That branch passes
    // -inwards, which is then 1, so the main button gives 1 in both settings.
    const int inwards = GetSystemMetrics(SM_SWAPBUTTON) ? -1 : 1;
    if (isHeld(VK_LBUTTON)) onMouseWheel(center, 0, inwards);
    if (isHeld(VK_RBUTTON)) onMouseWheel(center, 0, -inwards);
}

void MultiPoint::endZoom() {
    if (!std::exchange(zoomCenter, std::nullopt)) return;
    KillTimer(window(), zoomTimer);
    releaseMouse();
}

} // namespace ZORUtils

// Pictures the curve editor and the Birth operator's rollout for the documentation.
//
//     tp_screenshots FOLDER
//
// writes FOLDER/curve_editor.png and FOLDER/birth_rollout.png. It needs a desktop: run it under
// cmake/with_wine, which gives it one of its own.

#include "standin/host/rollout_panel.h"
#include "tests/support/desktop_win32.h"
#include "tests/support/particle_scene.h"
#include "thinking_particles/editor/diagram_control_win32.h"
#include "thinking_particles/resources/ids.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <cstdio>
#include <vector>

namespace {

using ZORUtils::CDiagramControl;
using ZORUtils::DiagramEditor;
using ZORUtils::DiagramMode;
using ZORUtils::PixelPoint;
using ZORUtils::PlaneAxis;
using ZORUtils::Vec2f;

/// The mode of the Birth rollout's controls, which a control takes from the low half of its style.
constexpr auto rolloutCurveStyle = DWORD(DiagramMode::monotone);
/// Of the curve editor's picture, with its border.
constexpr SIZE editorSize = {614, 359};
/// Where the cursor stays out of the pictures.
constexpr POINT awayFromPictures = {1200, 1000};

/// Copies what the screen shows of `area` (screen coordinates) into a PNG file.
bool writeScreenArea(const RECT& area, const std::string& path) {
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    BITMAPINFO format = {};
    format.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    format.bmiHeader.biWidth = width;
    format.bmiHeader.biHeight = -height; // rows from the top
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HDC screen = GetDC(nullptr);
    const HDC copy = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateDIBSection(copy, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ previous = SelectObject(copy, bitmap);
    BitBlt(copy, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
    GdiFlush();

    // The bitmap holds blue, green, red and a spare byte for each pixel.
    std::vector<uint8_t> rgb;
    const auto* pixel = static_cast<const uint8_t*>(bits);
    for (int i = 0; bits && i < width * height; ++i, pixel += 4)
        rgb.insert(rgb.end(), {pixel[2], pixel[1], pixel[0]});
    SelectObject(copy, previous);
    DeleteObject(bitmap);
    DeleteDC(copy);
    ReleaseDC(nullptr, screen);
    return bits && stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3);
}

RECT screenRectOf(HWND window) {
    RECT area;
    GetWindowRect(window, &area);
    return area;
}

/// Has every window paint itself before the screen is read.
void settle() {
    RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    test::pumpMessages();
    Sleep(200);
    test::pumpMessages();
}

/// Drags with the left button in a curve control from `from` by `by`, in client pixels from the top as the
/// mouse gives them. The point pressed on becomes the current one.
void drag(HWND control, PixelPoint from, PixelPoint by = {}) {
    const auto place = [&](int halves) {
        return MAKELPARAM(from.x + by.x * halves / 2, from.y + by.y * halves / 2);
    };
    SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, place(0));
    for (const int halves : {1, 2}) SendMessageW(control, WM_MOUSEMOVE, MK_LBUTTON, place(halves));
    SendMessageW(control, WM_LBUTTONUP, 0, place(2));
    // The control would show the focus on its border.
    SetFocus(GetAncestor(control, GA_ROOT));
}

/// A hill with a shoulder on its way down, whose peak is current so that its handles show.
bool pictureCurveEditor(const std::string& path) {
    if (!CDiagramControl::registerClass(GetModuleHandleW(nullptr))) return false;
    const test::MainWindow owner;
    MoveWindow(owner.handle, 40, 40, editorSize.cx, editorSize.cy, TRUE);
    const HWND control = CreateWindowW(
        CDiagramControl::className, L"", WS_CHILD | WS_VISIBLE | rolloutCurveStyle, 0, 0, editorSize.cx,
        editorSize.cy, owner.handle, nullptr, GetModuleHandleW(nullptr), nullptr);
    CDiagramControl* window = CDiagramControl::fromHandle(control);
    if (!window) return false;

    DiagramEditor& editor = window->editor();
    const Vec2f triplets[] = {{-0.1f, 0},   {0, 0},         {0.1f, 0},     {0.38f, 1}, {0.5f, 1}, {0.62f, 1},
                              {0.7f, 0.8f}, {0.75f, 0.64f}, {0.8f, 0.48f}, {0.9f, 0},  {1, 0},    {1.1f, 0}};
    if (!editor.setPointCount(int(std::size(triplets)))) return false;
    for (int i = 0; const Vec2f value : triplets) editor.setPoint(i++, value);
    editor.setRange(PlaneAxis::x, {-0.15f, 1.15f});
    editor.setRange(PlaneAxis::y, {-0.15f, 1.2f});
    editor.updateSmoothFlags();
    const PixelPoint peak = editor.pointScreenPos(4);
    drag(control, {peak.x, window->clientSize().height - 1 - peak.y});

    SetForegroundWindow(owner.handle);
    settle();
    return writeScreenArea(screenRectOf(control), path);
}

/// The rollout of a Birth operator that has a simulator and a group, with the smoke curve's peak lowered.
bool pictureBirthRollout(const std::string& path) {
    test::ParticleScene scene;
    scene.system.addGroup(u"Sparks");
    const test::Operator birth = scene.add(scene.birthClass, &scene.addSimulator("none.tuv"));
    const test::MainWindow host;
    MoveWindow(host.handle, 0, 0, 800, 1020, TRUE); // tall enough for the rollout
    standin::RolloutPanel panel;
    panel.window = host.handle;

    birth.node.op.BeginEditParams(&panel, {}, nullptr);
    test::pumpMessages();
    if (panel.rollouts.empty()) return false;
    const auto dialog = HWND(panel.rollouts.back()->window());
    const HWND groups = GetDlgItem(dialog, IDC_GROUP);
    SendMessageW(groups, CB_SETCURSEL, 1, 0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_GROUP, CBN_SELCHANGE), LPARAM(groups));
    const HWND smoke = GetDlgItem(dialog, IDC_SMOKE_DIAGRAM);
    RECT client;
    GetClientRect(smoke, &client);
    // A fitted default curve peaks at the top, in the middle. The peak goes half way down.
    drag(smoke, {client.right / 2, 0}, {0, client.bottom / 2});

    SetForegroundWindow(host.handle);
    settle();
    // The rollout's title bar stands above it, as wide as it is.
    RECT area = screenRectOf(dialog);
    if (const HWND title = FindWindowExW(host.handle, nullptr, L"BUTTON", L"Zorvane TP Birth"))
        area.top = screenRectOf(title).top;
    const bool written = writeScreenArea(area, path);
    birth.node.op.EndEditParams(&panel, EditFlag::removeRollout, nullptr);
    return written;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tp_screenshots FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    SetCursorPos(awayFromPictures.x, awayFromPictures.y);
    bool written = true;
    using Picture = bool (*)(const std::string& path);
    const std::pair<const char*, Picture> pictures[] = {{"curve_editor.png", pictureCurveEditor},
                                                        {"birth_rollout.png", pictureBirthRollout}};
    for (const auto& [name, picture] : pictures) {
        if (picture(folder + "/" + name)) continue;
        std::fprintf(stderr, "could not picture %s\n", name);
        written = false;
    }
    return written ? 0 : 1;
}

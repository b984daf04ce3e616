#include "foundation/zorutils/ui/back_buffer_win32.h"

#include "foundation/os/wide_text_win32.h"

namespace ZORUtils {
namespace {

/// Top-down, and with the bytes of a `PixelColor`.
HBITMAP createBitmap(HDC context, PixelSize size, void** pixels) {
    struct {
        BITMAPINFOHEADER header = {};
        DWORD masks[3] = {0x0000FF, 0x00FF00, 0xFF0000};
    } format;
    format.header.biSize = sizeof(BITMAPINFOHEADER);
    format.header.biWidth = size.width;
    format.header.biHeight = -size.height;
    format.header.biPlanes = 1;
    format.header.biBitCount = 32;
    format.header.biCompression = BI_BITFIELDS;
    return CreateDIBSection(context, reinterpret_cast<BITMAPINFO*>(&format), DIB_RGB_COLORS, pixels, nullptr,
                            0);
}

} // namespace

BackBuffer::~BackBuffer() {
    releaseBitmap();
    if (context) DeleteDC(context);
}

void BackBuffer::releaseBitmap() {
    if (!bitmap) return;
    attach(nullptr, {});
    SelectObject(context, stockBitmap);
    DeleteObject(bitmap);
    bitmap = nullptr;
}

void BackBuffer::resize(PixelSize wanted) {
    if (wanted.width <= 0 || wanted.height <= 0) wanted = {1, 1};
    if (wanted == size()) return;
    if (!context) context = CreateCompatibleDC(nullptr);
    if (!context) return;
    SetBkMode(context, TRANSPARENT);

    releaseBitmap();
    flags.set(CanvasFlag::dirty);
    void* rows = nullptr;
    bitmap = createBitmap(context, wanted, &rows);
    if (!bitmap) return;
    stockBitmap = SelectObject(context, bitmap);
    attach(static_cast<PixelColor*>(rows), wanted);
}

void BackBuffer::copyTo(HDC target) const {
    BitBlt(target, 0, 0, size().width, size().height, context, 0, 0, SRCCOPY);
    GdiFlush();
}

PixelSize BackBuffer::textExtent(const char* text) {
    RECT bounds = {};
    DrawTextW(context, os::WideText(text), -1, &bounds, DT_CALCRECT | DT_NOCLIP | DT_SINGLELINE);
    return {bounds.right, bounds.bottom};
}

void BackBuffer::drawText(PixelPoint at, const char* text, PixelColor color) {
    if (!hasPixels()) return;
    const os::WideText wide(text);
    SetTextColor(context, color);
    TextOutW(context, at.x, rowOf(at.y), wide, lstrlenW(wide));
    // GDI batches its drawing, and the next operation may write the pixels directly.
    GdiFlush();
}

} // namespace ZORUtils

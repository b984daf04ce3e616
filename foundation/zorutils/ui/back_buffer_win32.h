#pragma once

#include "foundation/zorutils/ui/raster.h"

#include <windows.h>

namespace ZORUtils {

/// A raster in a device-independent bitmap, which GDI can write text into and copy to a window.
class BackBuffer final : public Raster {
public:
    BackBuffer() = default;
    ~BackBuffer();

    /// Whether it was ever given a size. It may still lack pixels, when the system had none to give.
    bool isOpen() const { return context != nullptr; }

    /// Replaces the picture and marks it dirty, unless it has this size already. An empty size gives 1 by 1.
    void resize(PixelSize wanted);
    void copyTo(HDC target) const;

    PixelSize textExtent(const char* text) override;
    void drawText(PixelPoint at, const char* text, PixelColor color) override;

private:
    HDC context = nullptr;
    HBITMAP bitmap = nullptr;
    /// What the context came with, and holds whenever it does not hold `bitmap`.
    HGDIOBJ stockBitmap = nullptr;

    void releaseBitmap();
};

} // namespace ZORUtils

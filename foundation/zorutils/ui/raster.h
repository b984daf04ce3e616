#pragma once

#include "foundation/ruxutils/flags.h"
#include "foundation/zorutils/ui/pixel_point.h"
#include "foundation/zorutils/ui/vec2f.h"

#include <cstdint>

namespace ZORUtils {

/// Red in the low byte, then green and blue.
using PixelColor = uint32_t;

enum class CanvasFlag : int32_t {
    dirty = 1,       ///< The picture is out of date, and the window's next paint redraws it.
    flipped = 2,     ///< y counts from the bottom.
    normalized = 4,  ///< The operations that take floats run from 0 to 1 across the picture.
    translucent = 8, ///< `plotPoint` takes a colour's top byte as its opacity.
};

/// Anti-aliased drawing on 32-bit pixels. A derived class provides the pixels and the text. Everything is
/// clipped to the picture, and shapes with a coordinate that is not finite are left out.
class Raster {
public:
    RuxUtils::Flags<CanvasFlag> flags = CanvasFlag::dirty;
    /// Where the next `lineTo` starts.
    Vec2f pen;

    Raster(const Raster&) = delete;
    Raster& operator=(const Raster&) = delete;

    /// 0 by 0 without pixels.
    PixelSize size() const { return {width, height}; }
    bool hasPixels() const { return pixels != nullptr; }
    /// Turns a y into the row counted from the top, and such a row into a y.
    template <class Number>
    Number rowOf(Number y) const {
        return flags.has(CanvasFlag::flipped) && pixels ? Number(height - 1) - y : y;
    }

    void fill(PixelColor color);
    /// Adds each byte of the colour, wrapping around.
    void addPixel(PixelPoint at, PixelColor color);
    /// A negative width or height extends backwards from `corner`.
    void fillRect(PixelPoint corner, PixelSize extent, PixelColor color);
    /// An outline in black and white dashes; the edges stop short of `opposite`.
    void drawDashedRect(PixelPoint corner, PixelPoint opposite);
    void fillEllipse(Vec2f center, Vec2f radii, PixelColor color);
    /// Spreads a point over the four pixels around it.
    void plotPoint(Vec2f at, PixelColor color);
    /// Leaves out the end point.
    void drawLine(Vec2f from, Vec2f to, PixelColor color);
    void lineTo(Vec2f to, PixelColor color);

    /// Texts are UTF-8. `at` is the top left corner.
    virtual PixelSize textExtent(const char* text) = 0;
    virtual void drawText(PixelPoint at, const char* text, PixelColor color) = 0;

protected:
    Raster() = default;
    ~Raster() = default;

    /// The rows run from the top. Null detaches the pixels.
    void attach(PixelColor* rows, PixelSize extent);

private:
    PixelColor* pixels = nullptr;
    int width = 0;
    int height = 0;

    /// Null outside the picture.
    PixelColor* pixelAt(int64_t column, int64_t row);
    /// Pixels per unit of the float coordinates.
    Vec2f unit() const;
};

} // namespace ZORUtils

#pragma once

#include "foundation/zorutils/ui/raster.h"

#include <cstring>
#include <string>
#include <vector>

namespace test {

/// A white raster in plain memory, which notes its texts in place of drawing them.
class MemoryCanvas final : public ZORUtils::Raster {
public:
    struct Text {
        ZORUtils::PixelPoint at;
        std::string text;
    };

    static constexpr ZORUtils::PixelColor white = 0xFFFFFF;

    std::vector<ZORUtils::PixelColor> buffer;
    std::vector<Text> texts;

    explicit MemoryCanvas(ZORUtils::PixelSize extent, RuxUtils::Flags<ZORUtils::CanvasFlag> mode = {})
        : buffer(size_t(extent.width * extent.height), white) {
        flags = mode;
        attach(buffer.data(), extent);
    }

    /// `row` counts from the top, whatever the flags.
    ZORUtils::PixelColor at(int column, int row) const {
        return buffer.at(size_t(row * size().width + column));
    }
    int redAt(int column, int row) const { return int(at(column, row) & 0xFF); }

    ZORUtils::PixelSize textExtent(const char* text) override { return {7 * int(std::strlen(text)), 16}; }
    void drawText(ZORUtils::PixelPoint place, const char* text, ZORUtils::PixelColor) override {
        texts.push_back({place, text});
    }
};

} // namespace test

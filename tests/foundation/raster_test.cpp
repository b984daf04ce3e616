#include "tests/support/memory_canvas.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace ZORUtils;
using test::MemoryCanvas;

/// The rows from the top: '#' for black, '.' for white and '+' for anything else.
std::string sketch(const MemoryCanvas& canvas) {
    std::string rows;
    for (size_t i = 0; i < canvas.buffer.size(); ++i) {
        if (i > 0 && i % size_t(canvas.size().width) == 0) rows += ' ';
        rows += canvas.buffer[i] == 0 ? '#' : canvas.buffer[i] == MemoryCanvas::white ? '.' : '+';
    }
    return rows;
}

TEST(Raster, FillsRectanglesEitherWayUpAndClipsThem) {
    MemoryCanvas flipped({4, 3}, CanvasFlag::flipped);
    flipped.fillRect({1, 0}, {INT32_MAX, 1}, 0);
    flipped.fillRect({0, 1}, {1, 9}, 0);
    EXPECT_EQ(sketch(flipped), "#... #... .###");

    MemoryCanvas upright({4, 3});
    upright.fillRect({2, 1}, {-2, -5}, 0);
    upright.fillRect({INT32_MAX, INT32_MIN}, {5, -5}, 0);
    EXPECT_EQ(sketch(upright), ".##. .##. ....");
}

TEST(Raster, DashesAnOutlineShortOfItsFarCorner) {
    MemoryCanvas canvas({12, 3});
    canvas.fill(0x808080);
    canvas.drawDashedRect({0, 0}, {10, 2});
    EXPECT_EQ(sketch(canvas), "####....###+ #+++++++++#+ ####....##++");
    EXPECT_TRUE(containsPoint({10, 0}, {0, 2}, {0, 0}));
    EXPECT_FALSE(containsPoint({10, 0}, {0, 2}, {10, 1}));
}

TEST(Raster, AddsEachByteWithWrapAround) {
    MemoryCanvas canvas({1, 1});
    canvas.fill(0xAA10F0FF);
    canvas.addPixel({0, 0}, 0x11202002);
    canvas.addPixel({1, 0}, 0xFFFFFF);
    EXPECT_EQ(canvas.at(0, 0), 0xAA301001);
}

TEST(Raster, SpreadsAPointOverItsNeighbours) {
    MemoryCanvas canvas({4, 2});
    canvas.plotPoint({0.5f, 0.5f}, 0);
    canvas.plotPoint({3.0f, 1.0f}, 0);
    EXPECT_EQ(sketch(canvas), "++.. ++.#");
    EXPECT_EQ(canvas.at(1, 1), 0xBFBFBFu);

    canvas.flags = CanvasFlag::translucent;
    canvas.plotPoint({3.0f, 0.0f}, 0x33000000);
    EXPECT_NEAR(canvas.redAt(3, 0), 204, 1);
}

TEST(Raster, BlendsTheRimOfAnEllipseHalfWay) {
    MemoryCanvas canvas({20, 10}, {CanvasFlag::flipped, CanvasFlag::normalized});
    canvas.fillEllipse({0.5f, 0.5f}, {0.2f, 0.3f}, 0);
    EXPECT_EQ(canvas.redAt(10, 4), 0);
    EXPECT_EQ(canvas.redAt(14, 4), 127);
    EXPECT_EQ(canvas.redAt(10, 1), 127);
    EXPECT_EQ(canvas.redAt(14, 1), 255);
}

TEST(Raster, DrawsLinesWithoutTheirEndAndOnlyWhereTheyShow) {
    MemoryCanvas canvas({6, 3});
    canvas.pen = {1.0f, 0.0f};
    canvas.lineTo({4.0f, 0.0f}, 0);
    canvas.drawLine({-1e9f, 2.0f}, {1e9f, 2.0f}, 0);
    EXPECT_EQ(sketch(canvas), ".###+. ...... ######");
}

TEST(Raster, LeavesOutWhatHasNoPlace) {
    MemoryCanvas canvas({3, 1});
    for (const float wild : {NAN, INFINITY, std::numeric_limits<float>::max()}) {
        canvas.plotPoint({wild, 0.0f}, 0);
        canvas.drawLine({wild, 5.0f}, {-wild, 5.0f}, 0);
        canvas.fillEllipse({-wild, 0.0f}, {2.0f, 2.0f}, 0);
    }
    canvas.fillEllipse({1.0f, 0.0f}, {0.0f, 0.0f}, 0);
    EXPECT_EQ(sketch(canvas), "...");
}

} // namespace

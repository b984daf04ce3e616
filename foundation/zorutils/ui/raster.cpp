#include "foundation/zorutils/ui/raster.h"

#include "foundation/ruxutils/math/scalar.h"

#include <optional>

namespace ZORUtils {
namespace {

using RuxUtils::saturateToInt;
using RuxUtils::sqr;

constexpr int weightBits = 11;
constexpr int fullWeight = 1 << weightBits;
constexpr PixelColor topByte = 0xFF000000;

/// Replaces red, green and blue by `combine(the pixel's byte, the colour's byte)`.
template <class Combine>
void combineBytes(PixelColor* pixel, PixelColor color, Combine combine) {
    if (!pixel) return;
    PixelColor result = *pixel & topByte;
    for (const int shift : {0, 8, 16})
        result |= PixelColor(uint8_t(combine(uint8_t(*pixel >> shift), uint8_t(color >> shift)))) << shift;
    *pixel = result;
}

int weightOf(double share) {
    return int(std::lround(share * fullWeight));
}

void blend(PixelColor* pixel, PixelColor color, int weight) {
    combineBytes(pixel, color,
                 [weight](int from, int to) { return from + ((to - from) * weight >> weightBits); });
}

/// The part of a run of pixels that lies in [0, limit).
struct Run {
    /// `length` pixels from `start`, backwards when it is negative.
    Run(int64_t start, int64_t length, int limit)
        : begin(int(std::clamp<int64_t>(length < 0 ? start + length + 1 : start, 0, limit))),
          end(int(std::clamp<int64_t>(length < 0 ? start + 1 : start + length, 0, limit))) {}
    int begin;
    int end;
};

Run runAround(float center, float radius, int limit) {
    const int64_t first = saturateToInt(center - radius);
    return {first, saturateToInt(center + radius + 1.0f) - first + 1, limit};
}

struct Segment {
    Vec2f from;
    Vec2f to;
};

/// The part of a line inside the rectangle from (0, 0) to `limit`. The ends may lie very far outside, so
/// this works in doubles.
std::optional<Segment> clip(Segment line, Vec2f limit) {
    if (!line.from.isFinite() || !line.to.isFinite()) return {};
    double enter = 0.0;
    double leave = 1.0;
    for (const PlaneAxis axis : planeAxes) {
        const double start = line.from[axis];
        const double step = line.to[axis] - start;
        if (step == 0.0) {
            if (start < 0.0 || start > limit[axis]) return {};
            continue;
        }
        const double atZero = -start / step;
        const double atLimit = (limit[axis] - start) / step;
        enter = std::max(enter, std::min(atZero, atLimit));
        leave = std::min(leave, std::max(atZero, atLimit));
    }
    if (enter > leave) return {};

    const auto pointAt = [&](double t) {
        Vec2f point;
        for (const PlaneAxis axis : planeAxes)
            point[axis] = std::clamp(float(std::lerp(double(line.from[axis]), double(line.to[axis]), t)),
                                     0.0f, limit[axis]);
        return point;
    };
    return Segment{pointAt(enter), pointAt(leave)};
}

} // namespace

void Raster::attach(PixelColor* rows, PixelSize extent) {
    pixels = rows;
    width = rows ? extent.width : 0;
    height = rows ? extent.height : 0;
}

PixelColor* Raster::pixelAt(int64_t column, int64_t row) {
    return column >= 0 && column < width && row >= 0 && row < height ? pixels + row * width + column
                                                                     : nullptr;
}

Vec2f Raster::unit() const {
    return flags.has(CanvasFlag::normalized) ? Vec2f{float(width), float(height)} : Vec2f{1.0f, 1.0f};
}

void Raster::fill(PixelColor color) {
    std::fill_n(pixels, int64_t(width) * height, color);
}

void Raster::addPixel(PixelPoint at, PixelColor color) {
    combineBytes(pixelAt(at.x, rowOf<int64_t>(at.y)), color, [](int a, int b) { return a + b; });
}

void Raster::fillRect(PixelPoint corner, PixelSize extent, PixelColor color) {
    const Run columns(corner.x, extent.width, width);
    const Run rows(corner.y, extent.height, height);
    for (int y = rows.begin; y < rows.end; ++y)
        for (int x = columns.begin; x < columns.end; ++x) *pixelAt(x, rowOf(y)) = color;
}

void Raster::drawDashedRect(PixelPoint corner, PixelPoint opposite) {
    constexpr int dashLength = 4;
    const auto plot = [this](int64_t x, int64_t y, int along) {
        blend(pixelAt(x, rowOf(y)), along / dashLength % 2 ? 0xFFFFFF : 0x000000, fullWeight);
    };
    const Run columns(corner.x, int64_t(opposite.x) - corner.x, width);
    for (int x = columns.begin; x < columns.end; ++x) {
        plot(x, corner.y, x);
        plot(x, opposite.y, x);
    }
    const Run rows(corner.y, int64_t(opposite.y) - corner.y, height);
    for (int y = rows.begin; y < rows.end; ++y) {
        plot(corner.x, y, y);
        plot(opposite.x, y, y);
    }
}

void Raster::fillEllipse(Vec2f center, Vec2f radii, PixelColor color) {
    center = {center.x * unit().x, rowOf(center.y * unit().y)};
    radii = {radii.x * unit().x, radii.y * unit().y};
    if (!center.isFinite() || !radii.isFinite() || radii.x <= 0.0f || radii.y <= 0.0f) return;

    const Run columns = runAround(center.x, radii.x, width);
    const Run rows = runAround(center.y, radii.y, height);
    for (int y = rows.begin; y < rows.end; ++y) {
        for (int x = columns.begin; x < columns.end; ++x) {
            const double u = (double(x) - center.x) / radii.x;
            const double v = (double(y) - center.y) / radii.y;
            const double level = 1.0 - (sqr(u) + sqr(v));
            const double gradientSq = sqr(2.0 * u / radii.x) + sqr(2.0 * v / radii.y) + 1e-12;
            // About the squared distance to the rim in pixels, negative outside.
            const double depth = level * std::abs(level) / gradientSq;
            if (depth >= 1.0)
                *pixelAt(x, y) = color;
            else if (depth >= -1.0)
                blend(pixelAt(x, y), color, weightOf((depth + 1.0) / 2.0));
        }
    }
}

void Raster::plotPoint(Vec2f at, PixelColor color) {
    at = {at.x * unit().x, rowOf(at.y * unit().y)};
    if (!at.isFinite()) return;
    const Vec2f corner = {std::floor(at.x), std::floor(at.y)};
    const Vec2f fraction = at - corner;
    const float opacity = flags.has(CanvasFlag::translucent) ? float(color >> 24) / 255.0f : 1.0f;
    for (const int64_t down : {0, 1}) {
        for (const int64_t right : {0, 1}) {
            const float share =
                (right ? fraction.x : 1.0f - fraction.x) * (down ? fraction.y : 1.0f - fraction.y);
            blend(pixelAt(saturateToInt(corner.x) + right, saturateToInt(corner.y) + down), color,
                  weightOf(share * opacity));
        }
    }
}

void Raster::drawLine(Vec2f from, Vec2f to, PixelColor color) {
    if (!pixels) return;
    const std::optional<Segment> line = clip({from, to}, {float(width) / unit().x, float(height) / unit().y});
    if (!line) return;
    const Vec2f step = line->to - line->from;
    const PlaneAxis longer = std::abs(step.x) > std::abs(step.y) ? PlaneAxis::x : PlaneAxis::y;
    const int samples = std::max(1, 2 * int(std::lround(std::abs(step[longer]) * unit()[longer])));
    for (int k = 0; k < samples; ++k) plotPoint(line->from + step * (float(k) / float(samples)), color);
}

void Raster::lineTo(Vec2f to, PixelColor color) {
    drawLine(pen, to, color);
    pen = to;
}

} // namespace ZORUtils

/*
 * Draws the grid, labels and zero line of one axis straight from its view, keeping nothing between
 * calls. `drawGrid` asks a `Ruler` at each pixel whether a round value lies between it and the
 * pixel before, which gives at most one line per pixel. The distance between lines of the same
 * level then decides whether the label fits and how strong the rule is. The view of a logarithmic
 * axis holds exponents, so a line's value there is a power of ten.
 */
#include "thinking_particles/editor/diagram_grid.h"

#include "foundation/ruxutils/text.h"
#include "foundation/zorutils/vocabulary.h"

#include <optional>

namespace ZORUtils {
namespace {

constexpr PixelColor labelColor = 0xB4B4B4;
constexpr PixelColor zeroLineColor = 0x000000;

int64_t floorToInt64(double value) {
    // Converting a double beyond the range of int64_t is undefined, so the value is first held
    // well inside it.
    constexpr double limit = 1e18;
    return int64_t(std::floor(std::clamp(value, -limit, limit)));
}

int64_t truncateToMultiple(int64_t count, int step) {
    return count - count % step;
}

/// The roundest multiple of the unit that lies between two counts of it.
int levelBetween(int64_t a, int64_t b) {
    // Each multiple divides the next, so crossing a large one means crossing the smaller ones too,
    // and the factors multiply up to it. From 99 to 100 they are 5, 2, 5 and 2, which gives 100;
    // from 104 to 105 only 5 is crossed.
    int level = 1;
    int finer = 1;
    for (const int multiple : {5, 10, 50, 100, 500}) {
        if (a / multiple != b / multiple) level *= multiple / finer;
        finer = multiple;
    }
    return level;
}

struct GridLine {
    double value;
    /// Pixels between lines of this level, as the grey and as the label judge it.
    double spacing;
    double labelSpacing;
    bool isZero = false;
};

/// Finds the grid lines along an axis. It counts in units, of which the view spans 100 to 1000; on a
/// logarithmic axis the unit is a decade, and lines for the leading digits lie between.
class Ruler {
public:
    // A linear view of 250 gets the unit 1 and one of 1000 the unit 10. The small addend keeps a
    // scale that rounding left just under a power of ten from dropping to the finer unit.
    Ruler(const ViewAxis& shown, int pixelCount)
        : view(shown), pixels(pixelCount),
          unit(view.logarithmic
                   ? 1.0
                   : std::pow(10.0, std::floor(std::log10(std::abs(view.scale)) + 0.0001) - 2.0)),
          pixelsPerUnit(unit * pixels / view.scale), digits(resolvedDigits()) {}

    /// The line between pixel `k` and the one before it.
    std::optional<GridLine> lineAt(int k) const {
        constexpr int zeroLevel = 10000;
        const double here = viewAt(k);
        const double before = viewAt(k - 1);
        const int64_t unitsHere = floorToInt64(here / unit);
        const int64_t unitsBefore = floorToInt64(before / unit);
        const bool crossesZero = (here > 0.0) != (before > 0.0);
        if (!crossesZero && unitsHere == unitsBefore) return digitLine(unitsHere, here, before);

        // With 500 pixels for 0 to 250, pixel 100 is at 50 and the one before at 49.5. That
        // crosses a multiple of 50, so the line has the value 50 and a spacing of 100 pixels.
        const int level = crossesZero ? zeroLevel : levelBetween(unitsHere, unitsBefore);
        const auto rounded = double(truncateToMultiple(here >= 0.0 ? unitsHere : unitsBefore, level));
        const double spacing = pixelsPerUnit * level;
        return GridLine{view.logarithmic ? std::pow(10.0, rounded) : unit * rounded, spacing, spacing,
                        crossesZero};
    }

private:
    // Members are initialized in this order, and the later ones are computed from the earlier
    // ones.
    const ViewAxis view;
    const double pixels;
    const double unit;
    const double pixelsPerUnit;
    const int digits;

    double viewAt(int k) const { return k / pixels * view.scale + view.origin; }

    /// How many leading digits of a value one pixel tells apart; 0 on a linear axis.
    int resolvedDigits() const {
        // The relative growth of the value over one pixel. Two decades on 400 pixels give about
        // 0.0116, which resolves 2 digits.
        const double growth = std::pow(10.0, view.scale / pixels) - 1.0;
        return view.logarithmic && growth > 0.0 ? saturateToInt(-std::floor(std::log10(growth) + 0.5)) : 0;
    }

    std::optional<GridLine> digitLine(int64_t decade, double here, double before) const {
        if (digits <= 0) return {};
        const auto leadingDigits = [&](double exponent) {
            // The cap holds the power within one decade even where the decade itself was clamped.
            return floorToInt64(std::pow(10.0, std::min(exponent - double(decade), 1.0) + digits - 1.0));
        };
        const int64_t a = leadingDigits(here);
        const int64_t b = leadingDigits(before);
        if (a == b) return {};

        // With 2 digits, going from 19 to 20 gives step 10 and mantissa 2. At 200 pixels per
        // decade the spacing is then 100, and 50 for the label: dividing by the mantissa allows
        // for lines that crowd together towards the end of a decade.
        const int step = a / 100 != b / 100 ? 100 : a / 10 != b / 10 ? 10 : 1;
        const double lastDigit = std::pow(10.0, 1.0 - digits);
        const double mantissa = double(truncateToMultiple(a, step)) * lastDigit;
        const double spacing = pixelsPerUnit * lastDigit / 2.0 * step;
        return GridLine{std::pow(10.0, double(decade)) * mantissa, spacing, spacing / mantissa};
    }
};

void formatLabel(double value, std::span<char> text) {
    const auto size = int32_t(text.size());
    if (value >= 500000.0)
        RuxUtils::safeSnprintf(text.data(), size, "%.1fM  ", value * 1e-6);
    else if (value >= 500.0)
        RuxUtils::safeSnprintf(text.data(), size, "%.1fK  ", value * 0.001);
    else
        RuxUtils::safeSnprintf(text.data(), size, "%g  ", value);
}

void drawLabel(Raster& canvas, PlaneAxis axis, int k, const GridLine& line) {
    char text[64];
    formatLabel(line.value, text);
    const auto [width, height] = canvas.textExtent(text);
    if (axis == PlaneAxis::x && line.labelSpacing > width) canvas.drawText({k, height}, text, labelColor);
    if (axis == PlaneAxis::y && line.labelSpacing > 1.5 * height)
        canvas.drawText({0, k + height}, text, labelColor);
}

/// The grey wraps around when added, and so darkens a light background.
void drawRule(Raster& canvas, PlaneAxis axis, int k, const GridLine& line) {
    // A spacing of 100 gives -50, which as a byte is 206; added to 255 it wraps to 205. The
    // darkening stops at 127, reached at a spacing of 254.
    const PixelColor gray = uint8_t(std::max(saturateToInt(-line.spacing / 2.0), -127)) * 0x010101;
    if (gray == 0) return;
    const auto [width, height] = canvas.size();
    if (axis == PlaneAxis::x)
        for (int y = 0; y < height; ++y) canvas.addPixel({k, y}, gray);
    else
        for (int x = 0; x < width; ++x) canvas.addPixel({x, k}, gray);
}

int pixelsAlong(const Raster& canvas, PlaneAxis axis) {
    return axis == PlaneAxis::x ? canvas.size().width : canvas.size().height;
}

} // namespace

void drawGrid(Raster& canvas, const ViewAxis& view, PlaneAxis axis) {
    const int pixels = pixelsAlong(canvas, axis);
    const Ruler ruler(view, pixels);
    for (int k = 1; k < pixels; ++k) {
        const std::optional<GridLine> line = ruler.lineAt(k);
        if (!line) continue;
        drawLabel(canvas, axis, k, *line);
        if (!line->isZero) drawRule(canvas, axis, k, *line);
    }
}

void drawZeroLine(Raster& canvas, const ViewAxis& view, PlaneAxis axis) {
    // Solves `viewAt(k) = 0` for k and rounds to the nearest pixel: origin -50, scale 200 and 400
    // pixels give 100.
    const int k =
        saturateToInt(std::floor(0.5 - pixelsAlong(canvas, axis) * double(view.origin) / view.scale));
    if (axis == PlaneAxis::x)
        canvas.fillRect({k, 0}, {1, canvas.size().height}, zeroLineColor);
    else
        canvas.fillRect({0, k}, {canvas.size().width, 1}, zeroLineColor);
}

} // namespace ZORUtils

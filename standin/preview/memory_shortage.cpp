/*
 * Words a failed allocation for the user. `describeShortage` joins the box of the largest grid on
 * the stage with the largest request that the memory counter saw fail, and names the light cache
 * as the thing to turn off when that grid uses it. `describePictureShortage` needs no stage and
 * works from the picture's size alone. `hasRunShort` reads the same counter.
 */
#include "standin/preview/memory_shortage.h"

#include "cache/frame/frame_data.h"
#include "platform/simulator/render_mode.h"
#include "standin/renderer/memory.h"
#include "standin/renderer/renderer.h"
#include "standin/simulator/stage.h"

#include <array>
#include <cstdio>

namespace standin {
namespace {

/// The light cache keeps a colour, three floats, for every cell of a grid's box, however few of them the
/// grid holds. A surface is shaded without it.
constexpr int64_t lightCacheBytesPerCell = 12;

// Just the lowest bit of the parameter counts, so a value of 2 is off.
bool usesLightCache(StagedSimulator& simulator) {
    return (simulator.getInt("lightcache") & 1) != 0 &&
           simulator.getInt("rendMode") != static_cast<int>(RenderMode::isosurface);
}

/// In decimal units, with three figures: "2.80 GB".
std::string inBytes(int64_t bytes) {
    constexpr std::array units = {"kB", "MB", "GB", "TB", "PB", "EB"};
    char text[32];
    if (bytes < 1000) {
        std::snprintf(text, sizeof text, "%lld bytes", static_cast<long long>(bytes));
        return text;
    }
    double value = static_cast<double>(bytes) / 1000;
    size_t unit = 0;
    // From 999.5 on, a value without decimals would round to 1000, so it moves to the next unit:
    // 999,600 bytes become "1.00 MB" and not "1000 kB". The last unit takes whatever is left.
    for (; value >= 999.5 && unit + 1 < units.size(); ++unit) value /= 1000;
    // The limits lie where rounding adds a digit: 9.996 would print as "10.00" with two decimals,
    // and prints as "10.0" with one.
    const int decimals = value >= 99.95 ? 0 : value >= 9.995 ? 1 : 2;
    std::snprintf(text, sizeof text, "%.*f %s", decimals, value, units[unit]);
    return text;
}

std::string inCells(const Vec3i& box) {
    return std::to_string(box.x) + " x " + std::to_string(box.y) + " x " + std::to_string(box.z) + " cells";
}

/// The simulator with the largest frame, or null when none holds one.
StagedSimulator* largestGrid(Stage& stage) {
    StagedSimulator* largest = nullptr;
    for (StagedSimulator& simulator : stage.simulators) {
        const ZorvaneFrameData* frame = simulator.currentFrame();
        // `largest` is set just to simulators that hold a frame, so its frame can be read without
        // a test. Among equals the first stays.
        if (frame &&
            (!largest || frame->resolution.cellCount() > largest->currentFrame()->resolution.cellCount()))
            largest = &simulator;
    }
    return largest;
}

} // namespace

std::string describeShortage(Stage& stage) {
    std::string text = "out of memory";
    StagedSimulator* simulator = largestGrid(stage);
    const Vec3i box = simulator ? simulator->currentFrame()->resolution : Vec3i{};
    if (simulator) text += " in a box of " + inCells(box);
    if (const int64_t asked = memory::largestFailedRequest(); asked > 0)
        text += ": " + inBytes(asked) + " were asked for at once";
    if (simulator && usesLightCache(*simulator)) {
        // A box of 500 x 500 x 500 has 125,000,000 cells, which at 12 bytes each gives "1.50 GB".
        text += "; the light cache takes " + std::to_string(lightCacheBytesPerCell) + " bytes a cell, " +
                inBytes(box.cellCount() * lightCacheBytesPerCell) +
                " here, and --set lightcache=0 needs far less";
    }
    return text;
}

std::string describePictureShortage(int width, int height) {
    // Widened before the first product, so that width times height is not worked out in an int.
    const int64_t bytes = int64_t{width} * height * static_cast<int64_t>(sizeof(Pixel));
    return "out of memory for a picture of " + std::to_string(width) + " x " + std::to_string(height) +
           " pixels, which take " + inBytes(bytes) + " while they are rendered; a smaller --size needs less";
}

bool hasRunShort() {
    return memory::largestFailedRequest() > 0;
}

} // namespace standin

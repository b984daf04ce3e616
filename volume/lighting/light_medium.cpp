/*
 * Prepares a smoke grid so that light can cross its empty parts quickly. `findAbsorbers` must run
 * first: it zeroes thin cells and sets the box on which all later work relies. `findEmptyRuns`
 * then marks the empty cells of the box in one parallel pass and, in a second, has a `RunWriter`
 * turn them into run lengths and stop bits for each direction.
 */
#include "volume/lighting/light_medium.h"

#include "foundation/zorutils/parallel.h"
#include "grid/cell_range.h"
#include "grid/cell_strides.h"

namespace {

using ZORUtils::Job;

// The neighbourhood is clipped to the grid, so whatever lies beyond its edge counts as empty.
bool isEmptyCell(const LightMedium& medium, const Vec3i& cell) {
    if (medium.extinction[medium.res.indexOf(cell)] != 0.0f) return false;
    const Vec3i low = maxEach(cell - Vec3i(1), Vec3i(0));
    const Vec3i high = minEach(cell + Vec3i(1), medium.res - Vec3i(1));
    for (int z = low.z; z <= high.z; ++z) {
        for (int y = low.y; y <= high.y; ++y) {
            const float* row = &medium.extinction[medium.res.indexOf({0, y, z})];
            if (std::any_of(row + low.x, row + high.x + 1, [](float e) { return e != 0.0f; })) return false;
        }
    }
    return true;
}

// Entries outside the box are not written, so `RunWriter` must read `empty` inside the box only.
void markEmptyCells(const LightMedium& medium, int z, std::span<bool> empty) {
    const CellBox& box = medium.box;
    for (int y = box.min.y; y <= box.max.y; ++y) {
        for (int x = box.min.x; x <= box.max.x; ++x)
            empty[medium.res.indexOf({x, y, z})] = isEmptyCell(medium, {x, y, z});
    }
}

/// Writes the run words of one direction.
class RunWriter {
public:
    RunWriter(LightMedium& medium, size_t directionIndex, std::span<const bool> empty)
        : box(medium.box), direction(axisDirections[directionIndex]), empty(empty),
          words(medium.runs[directionIndex]), stride(strideOf(medium.res, direction.main)),
          stride1(strideOf(medium.res, direction.t1)), stride2(strideOf(medium.res, direction.t2)) {}

    void writeRuns() {
        forEachLine([this](int64_t line, int, int) { writeRunsOf(line); });
    }

    void writeStopBits() {
        const int farFace = box.farFace(direction);
        // Goes against the direction of travel, because each plane's bits derive from the finished
        // plane ahead. Beyond the far face nothing absorbs, so empty cells there get all four
        // bits.
        for (int plane = farFace; box.spans(direction.main, plane); plane -= direction.step) {
            forEachLine([&](int64_t line, int t1, int t2) {
                const int64_t cell = line + plane * stride;
                if (empty[cell])
                    words[cell].bits |= plane == farFace ? RunWord::allStopBits : stopBitsAhead(cell, t1, t2);
            });
        }
    }

private:
    /// Visits the box's lines along the main axis, giving each one's index at main coordinate 0.
    template <typename Visit>
    void forEachLine(Visit visit) const {
        for (int t2 = box.min[direction.t2]; t2 <= box.max[direction.t2]; ++t2) {
            for (int t1 = box.min[direction.t1]; t1 <= box.max[direction.t1]; ++t1)
                visit(t1 * stride1 + t2 * stride2, t1, t2);
        }
    }

    /// No run holds the box's last cell on the axis, nor the cell that ended the run before it.
    void writeRunsOf(int64_t line) {
        const int last = box.max[direction.main];
        for (int first = box.min[direction.main]; first < last; ++first) {
            int count = 0;
            // A longer count would spill into the stop bits. After 4095 cells the next one gets no
            // run, and a new run can start behind it.
            while (first + count < last && count < RunWord::longestRun &&
                   empty[line + (first + count) * stride])
                ++count;
            // Each word counts the cells left in the direction of travel. For empty cells 2 to 4,
            // going up stores 3, 2, 1 and going down stores 1, 2, 3.
            for (int i = 0; i < count; ++i)
                words[line + (first + i) * stride].bits =
                    static_cast<uint16_t>(direction.step < 0 ? i + 1 : count - i);
            first += count;
        }
    }

    /// The stop bits that all four cells of their quadrant in the next plane carry.
    uint16_t stopBitsAhead(int64_t cell, int t1, int t2) const {
        const RunWord* ahead = &words[cell + direction.step * stride];
        uint16_t bits = 0;
        for (const int sign2 : {-1, 1}) {
            // A neighbour beside the box has no word of its own, but nothing absorbs out there. An
            // offset of 0 reads a cell inside the box again, which adds no condition.
            const int64_t side2 = box.spans(direction.t2, t2 + sign2) ? sign2 * stride2 : 0;
            for (const int sign1 : {-1, 1}) {
                const int64_t side1 = box.spans(direction.t1, t1 + sign1) ? sign1 * stride1 : 0;
                bits |= RunWord::stopBit(sign1, sign2) & ahead->bits & ahead[side1].bits & ahead[side2].bits &
                        ahead[side1 + side2].bits;
            }
        }
        return bits;
    }

    const CellBox box;
    const AxisDirection direction;
    const std::span<const bool> empty;
    const std::span<RunWord> words;
    const int64_t stride, stride1, stride2;
};

} // namespace

// An extinction of -0.693 is an opacity of 0.5, and with a `cellEdge` of 2 it is stored as -1.386.
// NaN and positive extinctions fail the opacity test and become 0. The values are scaled in place,
// so a second call would apply `cellEdge` twice.
void LightMedium::findAbsorbers(float skipOpacity, float cellEdge) {
    box = {};
    forEachCell(res, 0, res.cellCount(), [&](int64_t index, const Vec3i& cell) {
        float& value = extinction[index];
        const float opacity = value == 0.0f ? 0.0f : 1.0f - std::exp(value);
        const bool absorbs = opacity > skipOpacity;
        if (absorbs) box.include(cell);
        value = absorbs && !std::isnan(value * cellEdge) ? value * cellEdge : 0.0f;
    });
}

// When this returns false, some of `runs` may have been allocated, but no word has been filled.
bool LightMedium::findEmptyRuns(int threads) {
    LargeArray<bool> empty;
    if (!empty.setExactSize(res.cellCount())) return false;
    for (auto& words : runs) {
        if (!words.recreate(res.cellCount())) return false;
    }

    ZORUtils::NamedParallel pass("MTFindEmptyRuns");
    pass.setupThreads(threads);
    pass.runEach(nullptr, [&](Job& job) {
        // Slices are dealt out in turn: with four jobs, the second takes the box's slices 1, 5, 9
        // and so on. In an empty box `min.z` is INT32_MAX, and adding a job index would overflow.
        for (int z = box.min.z + job.index; z <= box.max.z; z += pass.jobCount())
            markEmptyCells(*this, z, empty);
    });
    // This pass reads `empty` across slices, so the first must have finished. Each direction has
    // its own words, so jobs share no output.
    pass.splitRange(std::ssize(runs));
    pass.runEach(nullptr, [&](Job& job) {
        for (int64_t direction = job.begin; direction < job.end; ++direction) {
            RunWriter writer(*this, static_cast<size_t>(direction), empty);
            // Runs go first, since they assign whole words and would erase stop bits, which are
            // merged in.
            writer.writeRuns();
            writer.writeStopBits();
        }
    });
    return true;
}

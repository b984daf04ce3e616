/*
 * Interpolates the grid channels of two frames one channel after another, with jobs sharing the
 * cells of each in runs along x. For each run a `SourceRun` supplies the values of one source,
 * straight from its grid or through a copy, and `blendRun` or `blendColorRun` mixes them into the
 * result.
 */
#include "cache/process/grid_blend.h"

#include "foundation/zorutils/parallel.h"
#include "grid/cell_range.h"

using GridChannels::ChSmoke;

namespace {

constexpr int32_t longestRun = 512;

/// The values of one source channel along a run of blended cells. They are the grid's own cells when the
/// run lies inside a dense one.
class SourceRun {
public:
    SourceRun(const BlendSource& source, int channel, const Vec3i& blendedCell, int32_t length) {
        const Vec3i first = blendedCell - source.offset;
        const GridChannelData<float>& grid = source.grid(channel);
        // The length check keeps the run within its row: with 100 cells in x and a start at 90, at
        // most 10 can be read in place. More would run on into the next row.
        if (!grid.isVdb && source.holds(first) && length <= grid.res.x - first.x) {
            values = &grid.cells[grid.res.indexOf(first)];
            return;
        }
        for (int32_t i = 0; i < length; ++i)
            copy[i] = source.valueAt(channel, {first.x + i, first.y, first.z});
    }

    float operator[](int32_t i) const { return values[i]; }

private:
    float copy[longestRun];
    // May point into this object's own `copy`, so a copied `SourceRun` would still read the buffer
    // of the first.
    const float* values = copy;
};

void blendRun(const Blend& blend, int channel, const Vec3i& cell, int32_t length, float* out) {
    const SourceRun a(blend.a, channel, cell, length);
    const SourceRun b(blend.b, channel, cell, length);
    const float t = blend.t;
    for (int32_t i = 0; i < length; ++i) out[i] = mix(a[i], b[i], t);
}

/// Each frame's colour counts as much as its share of the blended smoke; without smoke there is none.
void blendColorRun(const Blend& blend, int channel, const Vec3i& cell, int32_t length, float* out) {
    constexpr float leastSmoke = 1e-4f;
    const SourceRun a(blend.a, channel, cell, length);
    const SourceRun b(blend.b, channel, cell, length);
    const SourceRun smokeA(blend.a, ChSmoke, cell, length);
    const SourceRun smokeB(blend.b, ChSmoke, cell, length);
    const float t = blend.t;
    for (int32_t i = 0; i < length; ++i) {
        const float smoke = mix(smokeA[i], smokeB[i], t);
        // With t = 0.5 and smoke of 1 and 3, the blended smoke is 2 and the later colour weighs
        // 0.5 * 3 / 2 = 0.75. The threshold also keeps the division away from zero.
        out[i] = smoke > leastSmoke ? mix(a[i], b[i], t * smokeB[i] / smoke) : 0.0f;
    }
}

} // namespace

void blendGridsLinearly(const Blend& blend) {
    const Vec3i res = blend.result.resolution;
    ZORUtils::NamedParallel pass("MTLinInterpCache");
    pass.splitRange(res.cellCount());
    blend.forEachChannel([&](int channel) {
        const bool isColor = (GridChannels::colorMask & GridChannels::bit(channel)) != 0;
        // Colours need the smoke of both frames as weights, so they are mixed like other channels
        // when the smoke takes no part.
        const auto fillRun = isColor && blend.takesPart(ChSmoke) ? blendColorRun : blendRun;
        float* cells = blend.resultCells(channel);
        pass.runEach(nullptr, [&](ZORUtils::Job& job) {
            forEachCellRun(res, job.begin, job.end, longestRun,
                           [&](int64_t index, const Vec3i& cell, int32_t length) {
                               fillRun(blend, channel, cell, length, cells + index);
                           });
        });
    });
}

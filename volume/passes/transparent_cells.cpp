/*
 * Marks the grid cells around which neither smoke nor fire is found, one bit to a cell.
 * VolumeShader::buildTransparencyMap decides whether such a map is wanted; markTransparentCells
 * allocates the words, runs MTBuildTranspMap over them and hands them to the shader last. For each
 * cell, TransparencyTest takes the lowest and highest values that the sampler would read there,
 * then looks that range up in a RampZeros table or compares it with zero. The jobs share one test
 * and read the shader together, so its channels and ramps must not change during the run.
 */
#include "volume/passes/transparent_cells.h"

#include "foundation/zorutils/parallel.h"
#include "grid/cell_range.h"
#include "volume/passes/pass_result.h"
#include "volume/progress_scope.h"

namespace {

using ZORUtils::Job;

/// NaN counts as zero.
bool differsFromZero(float value) {
    return value < 0.0f || value > 0.0f;
}

bool differsFromZero(const Color& color) {
    return differsFromZero(color.sum());
}

struct ValueRange {
    float min = 0.0f;
    float max = 0.0f;
};

/// Tells in constant time whether a stretch of a ramp is all zero.
class RampZeros {
public:
    /// Without a ramp, `areZero` must not be called.
    template <typename T>
    explicit RampZeros(const T* ramp) {
        // Runs from the last entry down, so that each element gets the index of the first non-zero
        // entry at or after it, or rampSize if there is none. If entry 10 is the first non-zero
        // one, nextNonZero[3] is 10.
        uint16_t next = rampSize;
        for (uint16_t i = rampSize; ramp && i-- > 0;) {
            if (differsFromZero(ramp[i])) next = i;
            nextNonZero[i] = next;
        }
    }

    // With 10 as the first non-zero entry, indices 3 to 9 pass because 10 > 9, and 3 to 10 fail.
    bool areZero(const ValueRange& range) const {
        return nextNonZero[rampIndex(range.min)] > rampIndex(range.max);
    }

private:
    std::array<uint16_t, rampSize> nextNonZero;
};

/// Decides whether anything can show where the sampler reads around a cell.
class TransparencyTest {
public:
    explicit TransparencyTest(const VolumeShader& shader)
        : shader(shader), mask(shader.params.channelMask), smokeExtinction(shader.opacityExtinctionTable),
          fireExtinction(shader.emissionExtinctionTable), fireColor(shader.emissionColorTable) {
        // Without this bit, getCellRange would give zero for the opacity slot whenever channelMask
        // leaves it out.
        if (shader.showsSmoke()) mask.set(SampleFlag::opacity);
    }

    bool hasChannels() const { return mask.any(); }
    bool isTransparent(const Vec3i& cell) const { return isSmokeClear(cell) && isFireClear(cell); }

private:
    bool isSmokeClear(const Vec3i& cell) const {
        const ValueRange density = getRemappedRange(ChannelSlot::opacity, cell);
        if (shader.opacityExtinctionTable) return isOpacityRampZero(density);
        // Without a ramp, one positive end is enough for smoke, unless the extinction factor is
        // zero. A range from -0.2 to 0 is clear.
        return !(density.min > 0.0f || density.max > 0.0f) || !differsFromZero(shader.params.smokeExtinction);
    }

    /// Whether the opacity ramp is zero from one end of the range to the other; true for a reversed range.
    bool isOpacityRampZero(const ValueRange& density) const { return smokeExtinction.areZero(density); }

    bool isFireClear(const Vec3i& cell) const {
        // The table pointer is tested first, because RampZeros stays unfilled without a ramp. The
        // colour channels then decide instead.
        const auto isClearBy = [&](bool hasRamp, const RampZeros& ramp) {
            return hasRamp ? ramp.areZero(getRemappedRange(ChannelSlot::emission, cell)) : isColorless(cell);
        };
        if (shader.showsFireAs(FireOpacityMode::own))
            return isClearBy(shader.emissionExtinctionTable, fireExtinction);
        if (shader.showsFireAs(FireOpacityMode::additive))
            return isClearBy(shader.emissionColorTable, fireColor);
        return true;
    }

    // Adding the lows and the highs bounds the sum of the three channels over the footprint. Red
    // from 0 to 0.5, with green and blue at zero, gives 0 to 0.5, so the cell is not colourless.
    // The values are taken without the remap.
    bool isColorless(const Vec3i& cell) const {
        ValueRange sum;
        for (const ChannelSlot slot : {ChannelSlot::red, ChannelSlot::green, ChannelSlot::blue}) {
            const ValueRange range = getCellRange(slot, cell);
            sum = {sum.min + range.min, sum.max + range.max};
        }
        return !differsFromZero(sum.min) && !differsFromZero(sum.max);
    }

    ValueRange getRemappedRange(ChannelSlot slot, const Vec3i& cell) const {
        const ValueRange raw = getCellRange(slot, cell);
        if (mask.has(SampleFlag::noRemap)) return raw;
        return {shader.channelRemap[slot].apply(raw.min), shader.channelRemap[slot].apply(raw.max)};
    }

    /// Over the sampler's footprint. Zero for a slot that is empty or that the shading does not read.
    ValueRange getCellRange(ChannelSlot slot, const Vec3i& cell) const {
        const GridChannelProxy<float>& channel = shader.channels[slot];
        if (!channel.present || !mask.hasAny(maskOf(slot))) return {};

        const GridChannelData<float>& grid = *channel.data;
        const bool isCentered = shader.params.sampler == SamplerKind::bSpline;
        if (!grid.isVdb) {
            // Both corners are inclusive and clamped to the grid. On an axis of 10 cells, cell 5
            // reads 4 to 6 for the B-spline and 5 to 6 otherwise; cell 9 reads 8 to 9 and 9 to 9.
            const Vec3i low = isCentered ? maxEach(cell - Vec3i(1), Vec3i(0)) : cell;
            return denseRange(grid, low, minEach(cell + Vec3i(1), grid.res - Vec3i(1)));
        }
        ValueRange range{unsetMin<float>, unsetMax<float>};
        const auto widen = isCentered ? MinMaxVDBcube3x3 : MinMaxVDBcube2x2;
        widen(grid.vdbGrid, grid.vdbIndex, cell.data(), &range.min, &range.max);
        return range;
    }

    static ValueRange denseRange(const GridChannelData<float>& grid, const Vec3i& low, const Vec3i& high) {
        ValueRange range{unsetMin<float>, unsetMax<float>};
        for (int z = low.z; z <= high.z; ++z) {
            for (int y = low.y; y <= high.y; ++y) {
                const float* row = &grid.cells[grid.res.indexOf({0, y, z})];
                // The running value must stay the first argument: std::min and std::max return it
                // when the other is NaN, so NaN cells are passed over.
                for (int x = low.x; x <= high.x; ++x)
                    range = {std::min(range.min, row[x]), std::max(range.max, row[x])};
            }
        }
        return range;
    }

    const VolumeShader& shader;
    SampleMask mask;
    const RampZeros smokeExtinction, fireExtinction, fireColor;
};

/// Sets the bits of the transparent cells. The jobs take blocks of whole words in turn, so they need no
/// locks.
class MTBuildTranspMap final : public ZORUtils::ZorParallel {
public:
    MTBuildTranspMap(const VolumeShader& shader, std::span<uint32_t> words)
        : test(shader), res(shader.resolution), words(words) {}

    // Works from job.index and not from the job's range: with four jobs, job 1 takes blocks 1, 5,
    // 9 and so on.
    void doParallelJob(Job& job) override {
        constexpr int cellsPerWord = TransparencyMap::cellsPerWord;
        // Must stay a multiple of cellsPerWord, or two jobs could update the same word at once and
        // lose bits.
        constexpr int64_t blockSize = 128 * cellsPerWord;
        // The words stay zero, which markTransparentCells reports as nothingTransparent.
        if (!test.hasChannels()) return;

        const int64_t cellCount = res.cellCount();
        for (int64_t first = job.index * blockSize; first < cellCount && !checkAbort();
             first += jobCount() * blockSize) {
            forEachCell(res, first, std::min(first + blockSize, cellCount),
                        [&](int64_t index, const Vec3i& cell) {
                            if (test.isTransparent(cell))
                                words[index / cellsPerWord] |= 1u << index % cellsPerWord;
                        });
            // Blocks are dealt out in turn, so the position of job 0 in the whole grid stands for
            // the progress of all jobs.
            if (job.index == 0) progress.set(saturateToInt(static_cast<double>(first)));
        }
    }

    const char* getName() const override { return "MTBuildTranspMap"; }

private:
    const TransparencyTest test;
    const Vec3i res;
    const std::span<uint32_t> words;
};

/// Whether the cells' own values decide what shows, and there are enough of them for the map to pay.
bool wantsTransparencyMap(const VolumeShader& shader) {
    constexpr Flags<ShaderFlag> rulingOut = {ShaderFlag::isosurface,         ShaderFlag::displacement,
                                             ShaderFlag::noTransparencyMap,  ShaderFlag::emissionFromMap,
                                             ShaderFlag::diffuseFromMap,     ShaderFlag::opacityFromMap,
                                             ShaderFlag::fireOpacityFromMap, ShaderFlag::surfaceFromMap};
    constexpr int64_t mostCells = 1'000'000'000;
    // A grid of 200 cells a side has 8,000,000 cells: enough for the lower limit, too few for an
    // atmospheric shader.
    const int64_t leastCells = shader.flags.has(ShaderFlag::atmospheric) ? 15'000'000 : 5'000'000;

    const VolumeShaderParams& params = shader.params;
    const int64_t cells = shader.resolution.cellCount();
    return params.optVolPass != 0 && cells >= leastCells && cells <= mostCells && !params.motionBlurOn &&
           (params.sampler == SamplerKind::trilinear || params.sampler == SamplerKind::bSpline) &&
           !shader.flags.hasAny(rulingOut);
}

} // namespace

TransparencyMapResult markTransparentCells(VolumeShader& shader, int threads) {
    // Cleared first, so that every early return leaves the shader without a map rather than with
    // an old one.
    shader.transparencyMap.clear();
    const int64_t cellCount = shader.resolution.cellCount();
    LargeArray<uint32_t> words;
    // The added word holds the cells left over by the division. The words must start at zero,
    // since the jobs only set bits.
    if (!words.setExactSize(cellCount / TransparencyMap::cellsPerWord + 1, 0)) {
        reportPass(PassResult::outOfMemory, "the transparency map");
        return TransparencyMapResult::notBuilt;
    }

    const ProgressScope progress(shader, "Optimizing Volumetrics");
    MTBuildTranspMap job(shader, words);
    job.setupThreads(threads);
    progress.setTotal(cellCount);
    job.run(0, progress.callback());
    if (progress.aborted()) return TransparencyMapResult::stopped;
    if (std::ranges::all_of(words, [](uint32_t word) { return word == 0; }))
        return TransparencyMapResult::nothingTransparent;

    shader.transparencyMap = {cellCount, std::move(words)};
    return TransparencyMapResult::built;
}

TransparencyMapResult VolumeShader::buildTransparencyMap(int threads) {
    // Comes before the decision, so that an earlier map does not survive when none is wanted now.
    transparencyMap.clear();
    return wantsTransparencyMap(*this) ? markTransparentCells(*this, threads)
                                       : TransparencyMapResult::notBuilt;
}

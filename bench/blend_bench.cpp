/*
 * Times the blend of two 160³ smoke frames against a bare loop of `mix` over the same channel
 * data. Both sides share the static source frames, but make their result anew in each iteration,
 * so its allocation is part of both times.
 */
#include "bench/comparison.h"
#include "cache/process/frame_blend.h"
#include "tests/support/frames.h"

namespace {

using GridChannels::ChSmoke;

constexpr Vec3i resolution{160};
constexpr float t = 0.3f;

ZorvaneFrameData& sourceFrame(int index) {
    static const std::unique_ptr<ZorvaneFrameData> frames[] = {
        test::makeFrame(resolution, {{ChSmoke, [](const Vector& p) { return p.x; }}}),
        test::makeFrame(resolution, {{ChSmoke, [](const Vector& p) { return p.y; }}}),
    };
    return *frames[index];
}

void blendFrames(benchmark::State& state) {
    ZorvaneFrameData &a = sourceFrame(0), &b = sourceFrame(1);
    std::array<Vector*, GridChannels::storedCount> matches{};
    for (auto _ : state) {
        ZorvaneFrameData blended;
        if (blendFrameData(a, b, blended, t, {}, matches).code != FrameLoadCode::loaded)
            state.SkipWithError("not blended");
    }
}

/// Into a new array each time, as the blend has to.
void bareLoop(benchmark::State& state) {
    const float* a = sourceFrame(0).getChannelData(ChSmoke);
    const float* b = sourceFrame(1).getChannelData(ChSmoke);
    for (auto _ : state) {
        const auto cells = std::make_unique_for_overwrite<float[]>(resolution.cellCount());
        // Cell (10, 20, 0) holds 10 in one frame and 20 in the other, and becomes 10 + 0.3 * 10 =
        // 13.
        for (int64_t i = 0; i < resolution.cellCount(); ++i) cells[i] = mix(a[i], b[i], t);
        // These two keep the compiler from dropping the stores to an array that nothing reads.
        benchmark::DoNotOptimize(cells.get());
        benchmark::ClobberMemory();
    }
}

const bench::Comparison row("blend_vs_loop", 2.0, blendFrames, bareLoop);

} // namespace

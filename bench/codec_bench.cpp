/*
 * Times the grid codec on 256³ cells of synthetic smoke, first against zlib and then on eight
 * threads against one. `smoke` makes the cells once; the streams for the codec and for zlib are
 * derived from them and kept in statics, so encoding stays out of the timed loops.
 */
#include "bench/comparison.h"
#include "cache/codec/sg_compressor.h"
#include "standin/simulator/channel_encoder.h"
#include "tests/support/random.h"
#include "tests/support/thread_pool.h"

#include <zlib.h>

namespace {

constexpr int side = 256;
constexpr size_t cellCount = size_t{side} * side * side;
constexpr float quantum = 1.0f / 4096;

/// Billows of smoke with fine noise on them, and empty space between. The values are whole quanta.
const std::vector<float>& smoke() {
    static const std::vector<float> cells = [] {
        test::Random random;
        std::vector<float> values(cellCount);
        for (size_t i = 0; i < cellCount; ++i) {
            const Vector p = Vec3i(i % side, i / side % side, i / side / side).toVector();
            const float billow =
                std::sin(0.07f * p.x + 0.02f * p.z) * std::sin(0.05f * p.y) * std::cos(0.03f * p.z);
            const float density = 0.3f + 0.7f * billow + random.uniform(-0.002f, 0.002f);
            // Negative density becomes empty space. The rest snaps to a multiple of 1/4096, which
            // a float holds exactly here: 0.5001 becomes 2048 / 4096 = 0.5.
            values[i] = std::round(std::max(density, 0.0f) / quantum) * quantum;
        }
        return values;
    }();
    return cells;
}

template <int zones>
const standin::Bytes& codecStream() {
    static const standin::Bytes stream = standin::encodeRun(
        smoke(), {.blocks = {{.mode = standin::BlockCoding::Mode::quantised, .bits = 0, .step = quantum}},
                  .zones = zones});
    return stream;
}

/// The integers that the codec stores, before it packs their runs: the differences of the quanta.
const standin::Bytes& zlibStream() {
    static const standin::Bytes stream = [] {
        std::vector<int32_t> integers;
        int32_t previous = 0;
        for (const float value : smoke()) {
            const auto quanta = static_cast<int32_t>(value / quantum);
            // Quanta 5, 7, 4 are stored as 5, 2, -3; `exchange` hands back the old value while it
            // saves the new one.
            integers.push_back(quanta - std::exchange(previous, quanta));
        }
        return standin::deflateBytes(standin::ByteWriter().putAll(integers).bytes);
    }();
    return stream;
}

template <int zones, int threads>
void decode(benchmark::State& state) {
    const standin::Bytes& stream = codecStream<zones>();
    const test::ThreadPool pool;
    ZORUtils::SGCompressor<1> codec;
    codec.threadCount = threads;
    std::vector<float> cells(cellCount);
    for (auto _ : state) codec.decompress(stream.data(), std::ssize(stream), cells.data(), std::ssize(cells));
    // Compared exactly and after the timed loop, so the check sees the output of the last
    // iteration and adds nothing to the time.
    if (cells != smoke()) state.SkipWithError("The decoded grid is wrong.");
}

void inflateIntegers(benchmark::State& state) {
    const standin::Bytes& stream = zlibStream();
    standin::Bytes integers(cellCount * sizeof(int32_t));
    for (auto _ : state) {
        // `uncompress` reads the capacity from here and overwrites it with the size it produced,
        // so it is set again before each call.
        uLongf bytes = integers.size();
        if (uncompress(integers.data(), &bytes, stream.data(), stream.size()) != Z_OK) {
            state.SkipWithError("zlib failed.");
        }
    }
}

const bench::Comparison againstZlib("decode_vs_inflate", 1.0, decode<0, 1>, inflateIntegers);
// Both sides decode the same 64-zone stream. A target of 0.22 asks for a speedup of about 4.5 on
// eight threads.
const bench::Comparison onEightThreads("decode_8_vs_1", 0.22, decode<64, 8>, decode<64, 1>);

} // namespace

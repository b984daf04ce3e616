#pragma once

#include <benchmark/benchmark.h>

#include <functional>

namespace bench {

using Timed = std::function<void(benchmark::State&)>;

/// One row of `./dev bench`: the wall time of an iteration of `ours` over that of `yardstick`, each the
/// best of several tries in the same run. Define one at namespace scope:
///
///     const bench::Comparison row("march_vs_loop", 6.0, marchRays, bareLoop);
///
/// Each function is called several times, so keep costly inputs in function-local statics.
struct Comparison {
    Comparison(const char* name, double target, Timed ours, Timed yardstick);
};

} // namespace bench

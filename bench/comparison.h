#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>

namespace bench {

using Timed = std::function<void(benchmark::State&)>;

/// One row of `./dev bench`: the wall time of an iteration of `ours` over that of `yardstick`, each the
/// best of several tries in the same run. Define one at namespace scope:
///
///     const bench::Comparison row("march_vs_loop", 6.0, marchRays, bareLoop);
///
/// Each function is called several times, so keep costly inputs in function-local statics.
///
/// A row may also print the most memory, in bytes, that `peak` reports, measured before the times.
struct Comparison {
    Comparison(const char* name, double target, Timed ours, Timed yardstick,
               std::function<int64_t()> peak = nullptr);
};

/// Runs `work` once in a child process, and returns the most memory that the child had resident, in bytes.
/// The child starts as a copy of this process, so measure before this one has grown. Throws
/// `std::runtime_error` when `work` throws or the child does not end normally.
int64_t peakMemoryOf(const std::function<void()>& work);

} // namespace bench

#pragma once

#include "foundation/os/clock.h"

#include <cstdint>

namespace RuxUtils {

enum class TimeUnit : int32_t { milliseconds = 1, microseconds = 2, nanoseconds = 3 };

/// Whole units in `ticks` of a clock with `frequency` ticks a second; 0 without a frequency.
constexpr int64_t ticksToTime(int64_t ticks, int64_t frequency, TimeUnit unit) {
    int64_t perSecond = 0;
    switch (unit) {
    case TimeUnit::milliseconds: perSecond = 1'000; break;
    case TimeUnit::microseconds: perSecond = 1'000'000; break;
    case TimeUnit::nanoseconds: perSecond = 1'000'000'000; break;
    }
    if (frequency == 0) return 0;
    // Whole seconds are split off, since ticks * perSecond overflows within minutes.
    return ticks / frequency * perSecond + ticks % frequency * perSecond / frequency;
}

/// Measures the time since its construction.
class HiResTimer {
public:
    int64_t elapsed(TimeUnit unit) const {
        return ticksToTime(os::performanceCounter() - start, frequency, unit);
    }

private:
    int64_t frequency = os::performanceFrequency();
    int64_t start = os::performanceCounter();
};

} // namespace RuxUtils

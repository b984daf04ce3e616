/*
 * Turns ticks, progress and total into a line of times and a bar position, limited to one reading
 * per 100 ms. start clears the last reading, so the first read with a total is answered at once.
 */
#include "foundation/zorutils/ui/progress_readout.h"

#include "foundation/ruxutils/math/scalar.h"
#include "foundation/ruxutils/text.h"

#include <algorithm>

namespace ZORUtils {

void formatDuration(int64_t milliseconds, std::span<char> out) {
    // Rounding comes first, or 59.96 seconds would read "60.0".
    const int64_t tenths = (milliseconds + 50) / 100;
    const int64_t hours = std::min<int64_t>(tenths / 36000, INT32_MAX);
    RuxUtils::safeSnprintf(out.data(), int32_t(out.size()), "%02i:%02i:%04.1f", int(hours),
                           int(tenths / 600 % 60), double(tenths % 600) / 10.0);
}

void ProgressReadout::start(uint32_t now) {
    startTick = now;
    lastReadingTick.reset();
}

std::optional<ProgressReadout::Reading> ProgressReadout::read(uint32_t now, int progress, int total) {
    constexpr uint32_t leastInterval = 100;
    // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x60 is 112 ms.
    if (total <= 0 || (lastReadingTick && now - *lastReadingTick <= leastInterval)) return std::nullopt;
    lastReadingTick = now;

    const uint32_t elapsed = now - startTick;
    // Assumes a steady pace: 2000 ms for 25 of 100 gives 8000 ms in total. Without progress the
    // estimate is 0.
    const float estimate = progress >= 1 ? float(elapsed) / float(progress) * float(total) : 0.0f;
    char elapsedText[32];
    char estimateText[32];
    formatDuration(elapsed, elapsedText);
    // Capped while still a float, because converting an out-of-range float to int64_t is
    // undefined.
    formatDuration(int64_t(std::fmin(estimate, RuxUtils::largeFloat)), estimateText);

    Reading reading;
    RuxUtils::safeSnprintf(reading.times, sizeof(reading.times), "[%s] [%s est]", elapsedText, estimateText);
    reading.bar = RuxUtils::saturateToInt(float(progress) / float(total) * float(fullBar));
    return reading;
}

} // namespace ZORUtils

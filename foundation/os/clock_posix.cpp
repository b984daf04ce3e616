/*
 * Reads one steady clock for counter, frequency and ticks, so setting the wall clock does not make
 * them jump.
 */
#include "foundation/os/clock.h"

#include <chrono>
#include <thread>

namespace os {

using Clock = std::chrono::steady_clock;

int64_t performanceCounter() {
    return Clock::now().time_since_epoch().count();
}

int64_t performanceFrequency() {
    return Clock::period::den / Clock::period::num;
}

uint32_t tickCount() {
    // The cast keeps the low 32 bits, so the count wraps to 0 after about 49.7 days.
    return uint32_t(Clock::now().time_since_epoch() / std::chrono::milliseconds(1));
}

void sleep(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace os

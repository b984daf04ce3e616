#pragma once

#include <cstdint>

namespace os {

/// The finest monotonic clock of the system, in ticks since an arbitrary moment.
int64_t performanceCounter();

/// Ticks of `performanceCounter` per second; 0 when the system has no such clock.
int64_t performanceFrequency();

/// Monotonic milliseconds. The count wraps after 49 days, so only differences have a meaning.
uint32_t tickCount();

/// Suspends the calling thread.
void sleep(int milliseconds);

} // namespace os

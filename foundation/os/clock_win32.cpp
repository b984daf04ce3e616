/*
 * Wraps the performance counter, tick count and sleep of Windows.
 */
#include "foundation/os/clock.h"

#include <windows.h>

namespace os {

int64_t performanceCounter() {
    LARGE_INTEGER count;
    return QueryPerformanceCounter(&count) ? count.QuadPart : 0;
}

int64_t performanceFrequency() {
    LARGE_INTEGER frequency;
    return QueryPerformanceFrequency(&frequency) ? frequency.QuadPart : 0;
}

uint32_t tickCount() {
    return GetTickCount();
}

void sleep(int milliseconds) {
    // As a DWORD, -1 would be INFINITE and sleep forever, so negative times return at once.
    if (milliseconds >= 0) Sleep(DWORD(milliseconds));
}

} // namespace os

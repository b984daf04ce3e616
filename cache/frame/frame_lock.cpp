#include "cache/frame/frame_lock.h"

#include "foundation/os/thread.h"

#include <thread>

void FrameLock::acquire() {
    const uint32_t self = os::currentThreadId();
    if (lockOwner.load(std::memory_order_relaxed) != self) {
        // The holder may be waiting for decoding jobs of a lower priority, which need the processor.
        while (lockWord.exchange(1, std::memory_order_acquire) != 0) std::this_thread::yield();
        lockOwner.store(self, std::memory_order_relaxed);
    }
    ++lockDepth;
}

void FrameLock::release() {
    if (--lockDepth > 0) return;
    lockOwner.store(0, std::memory_order_relaxed);
    lockWord.store(0, std::memory_order_release);
}

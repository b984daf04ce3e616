#pragma once

#include <cstddef>
#include <cstdint>

namespace os {

enum class ThreadPriority { normal, belowNormal, idle };

/// A joinable thread.
class Thread {
public:
    using Body = void (*)(void* argument);

    Thread() = default;
    ~Thread() { join(); }
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    /// Runs `threadBody(threadArgument)` on a new thread; false when there is none to be had. A
    /// stack size of 0 is the system's default. No earlier thread may be waiting to be joined.
    bool start(Body threadBody, void* threadArgument, size_t stackBytes = 0);

    /// Waits for the thread to end. Does nothing when none was started.
    void join();

    /// A last resort: ends and joins the thread without its consent, whatever it holds. False when
    /// it lives on; POSIX can only end a thread that is blocked in the system.
    bool kill();

    /// At `idle` the system's temporary priority boosts are switched off too.
    void setPriority(ThreadPriority priority);

    /// The system's handle, 0 when there is no thread.
    uintptr_t nativeHandle() const { return handle; }

private:
    Body body = nullptr;
    void* argument = nullptr;
    uintptr_t handle = 0;
};

/// The system's number for the calling thread; never 0.
uint32_t currentThreadId();

/// Names the calling thread for debuggers and profilers.
void setThreadName(const char* name);

} // namespace os

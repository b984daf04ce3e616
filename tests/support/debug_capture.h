#pragma once

#include "foundation/os/debug_output.h"

#include <mutex>
#include <string>

namespace test {

/// While it lives, it collects what any thread of the test program sends to the debugger.
class DebugCapture {
public:
    DebugCapture() = default;
    DebugCapture(const DebugCapture&) = delete;
    ~DebugCapture() {
        os::setDebugSink(oldSink);
        const std::lock_guard hold(lock);
        collected.clear();
    }

    std::string text() const {
        const std::lock_guard hold(lock);
        return collected;
    }

private:
    static void collect(const char* text) {
        const std::lock_guard hold(lock);
        collected += text;
    }

    static inline std::mutex lock;
    static inline std::string collected;
    const os::DebugSink oldSink = os::setDebugSink(collect);
};

} // namespace test

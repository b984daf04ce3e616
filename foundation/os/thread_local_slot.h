#pragma once

#include <cstdint>

namespace os {

/// One pointer for each thread, null until that thread sets it. When the system has no slot left,
/// it stays null.
class ThreadLocalSlot {
public:
    ThreadLocalSlot();
    ~ThreadLocalSlot();
    ThreadLocalSlot(const ThreadLocalSlot&) = delete;
    ThreadLocalSlot& operator=(const ThreadLocalSlot&) = delete;

    void* get() const;
    void set(void* value);

private:
    static constexpr uint32_t noSlot = UINT32_MAX;
    uint32_t key = noSlot;
};

} // namespace os

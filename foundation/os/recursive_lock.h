#pragma once

#include <cstddef>
#include <cstdint>

namespace os {

/// A lock that its holder may enter again. It takes 40 bytes on every system, and must not be
/// moved in memory.
class RecursiveLock {
public:
    RecursiveLock();
    /// Where the system can, a waiting thread tries `spinCount` times before it sleeps.
    explicit RecursiveLock(uint32_t spinCount);
    ~RecursiveLock();
    RecursiveLock(const RecursiveLock&) = delete;
    RecursiveLock& operator=(const RecursiveLock&) = delete;

    void enter();
    void leave();

private:
    /// Room for the system's lock, whichever it is; each system's source checks that its own fits.
    static constexpr size_t nativeSize = 40;
    alignas(8) std::byte native[nativeSize];
};

} // namespace os

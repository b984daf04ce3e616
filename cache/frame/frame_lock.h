#pragma once

#include <atomic>
#include <cstdint>

/// The recursive spin lock under which a frame decodes its channels. It needs no kernel object.
class FrameLock {
public:
    /// Holds the lock until the end of the scope.
    class [[nodiscard]] Scope {
    public:
        explicit Scope(FrameLock& lock) : held(lock) { held.acquire(); }
        ~Scope() { held.release(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        FrameLock& held;
    };

    void acquire();
    void release();

    std::atomic<int32_t> lockWord = 0;
    /// The holder's thread id, 0 while the lock is free.
    std::atomic<uint32_t> lockOwner = 0;
    int32_t lockDepth = 0;
};
static_assert(sizeof(FrameLock) == 12);

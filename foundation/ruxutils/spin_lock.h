#pragma once

#include <atomic>
#include <cstdint>
#include <emmintrin.h>

namespace RuxUtils {

/// A lock of one word, for data that is held for a few instructions. It is not recursive. While it is
/// free it can be copied and moved as bytes, so it can lie in an array's elements.
class SpinLock {
public:
    /// Holds the lock until the end of the scope.
    class [[nodiscard]] Scope {
    public:
        explicit Scope(SpinLock& lock) : word(lock.word) {
            while (word.exchange(1, std::memory_order_acquire) != 0)
                while (word.load(std::memory_order_relaxed) != 0) _mm_pause();
        }
        ~Scope() { word.store(0, std::memory_order_release); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        std::atomic_ref<int32_t> word;
    };

private:
    int32_t word = 0;
};

} // namespace RuxUtils

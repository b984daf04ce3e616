#pragma once

#include <atomic>
#include <cstdint>

namespace RuxUtils {

/// Tells whether the module's heap has refused anything, on any thread, since the watch was made. It is for
/// work in which a failure cannot be told from a result, such as an empty string.
class HeapWatch {
public:
    bool ranShort() const { return refusals.load(std::memory_order_relaxed) != refusalsBefore; }

    /// The heap passes each of its answers through here.
    static void* noted(void* block) noexcept {
        if (!block) refusals.fetch_add(1, std::memory_order_relaxed);
        return block;
    }

private:
    static inline std::atomic<uint64_t> refusals = 0;
    const uint64_t refusalsBefore = refusals.load(std::memory_order_relaxed);
};

} // namespace RuxUtils

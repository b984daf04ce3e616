#pragma once

#include "foundation/os/event.h"
#include "foundation/os/recursive_lock.h"

#include <atomic>
#include <cstdint>

namespace RuxUtils {

using Event = os::Event;

/// A recursive lock. `CriticalSection lock{CriticalSection::spinning}` suits one that is held
/// briefly and often.
class CriticalSection : public os::RecursiveLock {
public:
    static constexpr uint32_t spinning = 2000;

    using RecursiveLock::RecursiveLock;
};

static_assert(sizeof(CriticalSection) == 40, "Records shared with the main plug-in embed locks.");

/// Holds a critical section until the end of the scope.
class [[nodiscard]] CriticalSectionLock {
public:
    explicit CriticalSectionLock(CriticalSection& lock) : section(lock) { section.enter(); }
    ~CriticalSectionLock() { section.leave(); }
    CriticalSectionLock(const CriticalSectionLock&) = delete;
    CriticalSectionLock& operator=(const CriticalSectionLock&) = delete;

private:
    CriticalSection& section;
};

/// A 32-bit counter that many threads may change at once. Unlike `std::atomic` it can be copied
/// and moved as bytes while no thread is using it, so it can be an array element.
class InterlockedCounter {
public:
    InterlockedCounter() = default;
    explicit InterlockedCounter(int32_t initial) : value(initial) {}

    int32_t get() const { return word().load(); }
    void set(int32_t newValue) { word().store(newValue); }

    /// These three return the new value.
    int32_t add(int32_t amount) { return word() += amount; }
    int32_t increment() { return add(1); }
    int32_t decrement() { return add(-1); }

    /// Returns the old value.
    int32_t exchange(int32_t newValue) { return word().exchange(newValue); }

    /// Stores `newValue` only in place of `expected`, and tells whether it did.
    bool compareAndSet(int32_t expected, int32_t newValue) {
        return word().compare_exchange_strong(expected, newValue);
    }

private:
    std::atomic_ref<int32_t> word() const { return std::atomic_ref(value); }

    mutable int32_t value = 0;
};

} // namespace RuxUtils

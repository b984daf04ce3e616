#pragma once

#include "platform/host/heap_operators.h"

#include <algorithm>
#include <type_traits>

/// A table of plain values on the host's heap, so that one library can add to another's.
template <typename T>
class Tab {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    Tab() = default;
    Tab(const Tab&) = delete;
    Tab& operator=(const Tab&) = delete;
    ~Tab() { MaxHeapOperators::operator delete(entries); }

    const T* begin() const { return entries; }
    const T* end() const { return entries + used; }

    /// A full table grows by `growthStep` spare entries. False, with nothing changed, without memory.
    bool append(T value, int growthStep) {
        if (used == slots && !growTo(used + 1 + growthStep)) return false;
        entries[used++] = value;
        return true;
    }

private:
    bool growTo(int wanted) {
        // NOLINTNEXTLINE(bugprone-sizeof-expression): the entries may be pointers.
        T* grown = static_cast<T*>(MaxHeapOperators::operator new(wanted * sizeof(T)));
        if (!grown) return false;
        std::copy_n(entries, used, grown);
        MaxHeapOperators::operator delete(entries);
        entries = grown;
        slots = wanted;
        return true;
    }

    T* entries = nullptr;
    int used = 0;
    int slots = 0;
};

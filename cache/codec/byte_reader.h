#pragma once

#include <cstddef>
#include <cstring>
#include <span>

namespace ZORUtils {

using ByteSpan = std::span<const std::byte>;

/// Reads unaligned little-endian values from memory, never past its end.
class ByteReader {
public:
    ByteReader() = default;
    explicit ByteReader(ByteSpan bytes) : remaining(bytes) {}

    /// Reads the values in order; false when the input ends before the last is whole.
    template <class... Values>
    [[nodiscard]] bool read(Values&... values) {
        return (readBytes(&values, sizeof values) && ...);
    }

    /// Copies `count` bytes; false, with nothing copied, when fewer remain.
    [[nodiscard]] bool readBytes(void* target, size_t count) {
        if (count > remaining.size()) return false;
        if (count > 0) std::memcpy(target, remaining.data(), count);
        remaining = remaining.subspan(count);
        return true;
    }

    ByteSpan rest() const { return remaining; }

private:
    ByteSpan remaining;
};

} // namespace ZORUtils

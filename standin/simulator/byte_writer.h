/*
 * Appends the in-memory bytes of values to one growing buffer, without padding between them, so
 * their byte order is that of the machine. Calls chain and end in `putBytes`. Structures are
 * nested by putting one writer's `bytes` into another.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <ranges>
#include <string_view>
#include <type_traits>
#include <vector>

namespace standin {

using Bytes = std::vector<uint8_t>;

/// Builds a little-endian byte sequence from values of fixed width.
class ByteWriter {
public:
    template <class... Values>
    requires(std::is_trivially_copyable_v<Values>&&...) ByteWriter& put(const Values&... values) {
        (putBytes(&values, sizeof values), ...);
        return *this;
    }

    template <std::ranges::contiguous_range Values>
    ByteWriter& putAll(const Values& values) {
        return putBytes(std::ranges::data(values),
                        std::ranges::size(values) * sizeof(std::ranges::range_value_t<Values>));
    }

    /// A 32-bit byte count, then the bytes.
    template <std::ranges::contiguous_range Values>
    ByteWriter& putCounted(const Values& values) {
        static_assert(sizeof(std::ranges::range_value_t<Values>) == 1);
        return put(static_cast<int32_t>(std::ranges::size(values))).putAll(values);
    }

    // Fills up with zeros, so 5 bytes become 8 and 8 stay 8. `wordCount` drops a partial word
    // unless this ran first.
    ByteWriter& padToWords() {
        bytes.resize((bytes.size() + 3) / 4 * 4);
        return *this;
    }

    int32_t wordCount() const { return static_cast<int32_t>(bytes.size() / 4); }

    Bytes bytes;

private:
    // `source` must not lie within `bytes`, since the resize may move them. An empty range may
    // have a null data pointer, which `memcpy` must not be given even for a count of 0.
    ByteWriter& putBytes(const void* source, size_t count) {
        const size_t start = bytes.size();
        bytes.resize(start + count);
        if (count > 0) std::memcpy(bytes.data() + start, source, count);
        return *this;
    }
};

} // namespace standin

#pragma once

#include "cache/codec/byte_reader.h"

#include <cstdint>

namespace ZORUtils {

/// Reads fields of 0 to 32 bits from memory, least significant bit first.
///
/// Beyond the end of the input it reads zeros and touches no memory, so that a decoding loop needs
/// no test of its own for each field and asks `overran` once it is through.
class BitReader {
public:
    static constexpr uint32_t widestField = 32;

    BitReader() = default;
    explicit BitReader(ByteSpan bytes) : input(bytes) {}

    /// The next `width` bits, which stay unread.
    uint32_t peek(uint32_t width) {
        refill();
        return static_cast<uint32_t>(buffer & ((uint64_t{1} << width) - 1));
    }

    /// Passes over bits that the last `peek` covered.
    void skip(uint32_t width) {
        buffer >>= width;
        buffered -= width;
    }

    uint32_t read(uint32_t width) {
        const uint32_t field = peek(width);
        skip(width);
        return field;
    }

    /// Negative once more bits were read than the input has.
    int64_t bitsLeft() const { return static_cast<int64_t>(8 * (input.size() - nextByte) + buffered); }

    bool overran() const { return bitsLeft() < 0; }

private:
    /// Tops the buffer up to at least 56 bits. The bits above `buffered` are those that follow in
    /// the input, so taking them in again changes nothing.
    void refill() {
        buffer |= nextWord() << buffered;
        nextByte += (63 - buffered) / 8;
        buffered |= 56;
    }

    uint64_t nextWord() const {
        uint64_t word = 0;
        if (nextByte + sizeof word <= input.size()) [[likely]] {
            std::memcpy(&word, input.data() + nextByte, sizeof word);
            return word;
        }
        for (size_t i = input.size(); i > nextByte; --i) {
            word = word << 8 | std::to_integer<uint64_t>(input[i - 1]);
        }
        return word;
    }

    ByteSpan input;
    size_t nextByte = 0;
    uint64_t buffer = 0;
    uint64_t buffered = 0;
};

} // namespace ZORUtils

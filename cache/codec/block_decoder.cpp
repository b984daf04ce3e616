/*
 * Turns one compressed block back into floats. The first byte picks the mode: raw values are
 * copied, a constant is repeated, and quantised values pass through three stages, in which
 * entropy-coded symbols become integers, running sums undo the differences, and a scale and offset
 * yield the floats. Each path checks the stored count against the room in the output before it
 * writes there, and failures come back as a CodecResult.
 */
#include "cache/codec/block_decoder.h"

#include "cache/codec/entropy_coder.h"
#include "foundation/zorutils/log.h"

#include <algorithm>
#include <array>
#include <new>
#include <optional>

namespace ZORUtils {
namespace {

// A byte that names no mode can still be read into this type; it falls out of the switch in
// decodeBlock and is reported as invalid data.
enum class BlockMode : uint8_t { raw = 0, constant = 1, quantized = 2 };

/// A positive offset below this counts as 0.
constexpr float negligibleOffset = 1e-20f;

struct QuantizedHeader {
    /// A run of values is a box that is one cell thick in y and z.
    std::array<int32_t, 3> size{1, 1, 1};
    float scale = 0.0f;
    float offset = 0.0f;
    uint32_t base = 0;
    uint8_t order = 0;

    // Only `dimensions` sides are stored and the others keep their 1, so a header takes 17 bytes
    // for a run and 25 for a box.
    bool read(ByteReader& input, int dimensions) {
        if (!input.readBytes(size.data(), static_cast<size_t>(dimensions) * sizeof(int32_t)) ||
            !input.read(scale, offset, base, order)) {
            return false;
        }
        if (offset > 0.0f && offset < negligibleOffset) offset = 0.0f;
        return true;
    }

    /// The number of values, unless a side is negative or there are more than `room`.
    std::optional<size_t> countWithin(size_t room) const {
        if (std::ranges::min(size) < 0) return std::nullopt;
        // Two 32-bit sides cannot overflow in 64 bits, and testing the depth by division keeps the
        // full product from overflowing too. With room 100 and depth 3 the limit is 33: a slab of
        // 33 gives 99 values, and one of 34 is refused.
        const auto slab = static_cast<size_t>(int64_t{size[0]} * size[1]);
        const auto depth = static_cast<size_t>(size[2]);
        if (depth > 0 && slab > room / depth) return std::nullopt;
        return slab * depth;
    }
};

bool readCount(ByteReader& input, std::span<float>& values) {
    int32_t count = 0;
    if (!input.read(count) || count < 0 || static_cast<size_t>(count) > values.size()) return false;
    values = values.first(static_cast<size_t>(count));
    return true;
}

CodecResult decodeRaw(ByteReader& input, std::span<float> values) {
    // readCount shortens `values` by reference, so size_bytes, evaluated after it, covers just the
    // stored count.
    if (readCount(input, values) && input.readBytes(values.data(), values.size_bytes()))
        return CodecResult::ok;
    logMessage(
        "[ERROR] Not enough disk space in output buffer, while decompressing non-constant data blocks, "
        "written with maximum storage quality!");
    return CodecResult::invalidData;
}

CodecResult decodeConstant(ByteReader& input, std::span<float> values) {
    float value = 0.0f;
    if (!readCount(input, values) || !input.read(value)) {
        logMessage("[ERROR] Not enough disk space in output buffer, while decompressing constant value data "
                   "blocks!");
        return CodecResult::invalidData;
    }
    std::ranges::fill(values, value);
    return CodecResult::ok;
}

/// A symbol is an integer less `base` or, when it is negative, a number of repeats of the last integer.
CodecResult decodeIntegers(ByteSpan stream, uint32_t base, std::span<uint32_t> integers) {
    EntropyCoder coder;
    const CodecResult result = coder.InitDecoder(stream);
    if (result != CodecResult::ok || integers.empty()) return result;
    if (!coder.hasSymbols()) return CodecResult::invalidData;

    bool runWasCut = false;
    for (auto next = integers.begin(); next != integers.end();) {
        const int32_t symbol = coder.decodeSymbol();
        // With base 10, the symbols 5, -3, 0 give 15, 15, 15, 15, 10.
        if (symbol >= 0) {
            *next++ = static_cast<uint32_t>(symbol) + base;
            continue;
        }
        if (next == integers.begin()) return CodecResult::invalidData;
        // Widened before the sign changes, as the lowest 32-bit integer has no positive
        // counterpart.
        const int64_t repeats = -int64_t{symbol};
        const int64_t room = integers.end() - next;
        runWasCut = repeats > room;
        next = std::fill_n(next, std::min(repeats, room), uint32_t{next[-1]});
    }
    // One test after the loop is enough: each symbol fills at least one integer, so the loop ends
    // even on damaged input.
    if (coder.overran()) return CodecResult::invalidData;
    if (runWasCut) logMessage("DecodeAndExpand - constant sequence longer than expected\n");
    return CodecResult::ok;
}

// `first` must be at least 1, as the sum starts from the integer before it. The row 3, 1, 2
// becomes 3, 4, 6 from position 1, and 3, 1, 3 from position 2.
void sumAlongRow(uint32_t* row, size_t length, size_t first) {
    if (first >= length) return;
    uint32_t sum = row[first - 1];
    for (size_t x = first; x < length; ++x) row[x] = sum += row[x];
}

/// Adds to each of `length` integers the one that lies `length` before it.
void addPrevious(uint32_t* layer, size_t length) {
    const uint32_t* previous = layer - length;
    for (size_t i = 0; i < length; ++i) layer[i] += previous[i];
}

/// One pass of running sums along x, y and z, each from position `first` on. It goes slab by slab, so
/// that all three find their integers in the processor's cache.
void sumAlongAxes(std::span<uint32_t> integers, size_t rowLength, size_t rows, size_t first) {
    const size_t slabSize = rowLength * rows;
    for (size_t z = 0; z * slabSize < integers.size(); ++z) {
        uint32_t* slab = &integers[z * slabSize];
        for (size_t y = 0; y < rows; ++y) {
            sumAlongRow(slab + y * rowLength, rowLength, first);
            // The previous row already holds its sums along x and y but not z. The previous slab
            // is added only once all rows are done, or its sums would enter later rows twice.
            if (y >= first) addPrevious(slab + y * rowLength, rowLength);
        }
        if (z >= first) addPrevious(slab, slabSize);
    }
}

void undoDifferences(std::span<uint32_t> integers, const QuantizedHeader& header) {
    // Passes run from the highest order down. With order 2, the row 5, 2, 1, 1 becomes 5, 2, 3, 4
    // in pass 2 and 5, 7, 10, 14 in pass 1.
    for (size_t pass = header.order; pass > 0; --pass) {
        sumAlongAxes(integers, static_cast<size_t>(header.size[0]), static_cast<size_t>(header.size[1]),
                     pass);
    }
}

/// `values` may be the very memory that holds the integers.
void expandToFloats(std::span<const uint32_t> integers, const QuantizedHeader& header, float* values) {
    const float step = 1.0f / header.scale;
    const float offset = header.offset;
    for (size_t i = 0; i < integers.size(); ++i) {
        // The cast to signed turns a wrapped sum such as 0xFFFFFFFF into -1. With scale 4 and
        // offset 1, the integer 14 becomes 14 * 0.25 + 1 = 4.5.
        const float value = static_cast<float>(static_cast<int32_t>(integers[i])) * step + offset;
        // Integer i is read before float i takes its four bytes, so sharing memory overwrites no
        // integer that is still needed.
        std::memcpy(&values[i], &value, sizeof value);
    }
}

CodecResult decodeQuantized(ByteReader& input, int dimensions, std::span<float> values,
                            std::span<uint32_t> work) {
    QuantizedHeader header;
    if (!header.read(input, dimensions)) {
        // Callers know a cut-off header as a lack of memory.
        logMessage("[ERROR] Can't allocate %d MB for decompression\n", 0);
        return CodecResult::outOfMemory;
    }

    const std::optional<size_t> count = header.countWithin(values.size());
    if (!count) {
        logMessage("[ERROR] Not enough disk space in output buffer, while decompressing non-constant data "
                   "blocks, written with less than maximum storage quality!");
        return CodecResult::invalidData;
    }

    const bool inPlace = *count > work.size();
    const std::span integers(inPlace ? new (values.data()) uint32_t[*count] : work.data(), *count);
    const CodecResult result = decodeIntegers(input.rest(), header.base, integers);
    if (result != CodecResult::ok) {
        if (inPlace) std::fill_n(values.data(), *count, 0.0f);
        return result;
    }
    undoDifferences(integers, header);
    expandToFloats(integers, header, values.data());
    return CodecResult::ok;
}

} // namespace

// `input` is a copy, so the caller's reader does not move.
CodecResult decodeBlock(ByteReader input, int dimensions, std::span<float> values, std::span<uint32_t> work) {
    if (BlockMode mode{}; input.read(mode)) {
        switch (mode) {
        case BlockMode::raw: return decodeRaw(input, values);
        case BlockMode::constant: return decodeConstant(input, values);
        case BlockMode::quantized: return decodeQuantized(input, dimensions, values, work);
        }
    }
    logMessage("[ERROR] Invalid block compression mode detected during cache decompression!\n");
    return CodecResult::invalidData;
}

} // namespace ZORUtils

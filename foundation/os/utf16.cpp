#include "foundation/os/utf16.h"

#include <bit>

namespace os {
namespace {

constexpr char32_t firstNonAscii = 0x80;
constexpr char32_t firstOfThreeBytes = 0x800;
constexpr char32_t highSurrogates = 0xD800;
constexpr char32_t lowSurrogates = 0xDC00;
constexpr char32_t surrogateCount = 0x400;
constexpr char32_t firstSupplementary = 0x10000;
constexpr char32_t escapes = 0x100000;
constexpr char32_t escapeCount = 0x100;
constexpr char32_t lastCodePoint = 0x10FFFF;

constexpr int longestSequence = 4;
constexpr int bitsPerContinuation = 6;
constexpr unsigned continuationMark = 0x80;
constexpr unsigned continuationBits = 0x3F;
/// Shifted right by a sequence's length: the value bits of its lead byte, and the marks above them.
constexpr unsigned leadBits = 0x7F;
constexpr unsigned leadMarks = 0xFF00;

bool isHighSurrogate(char32_t value) {
    return value - highSurrogates < surrogateCount;
}

bool isLowSurrogate(char32_t value) {
    return value - lowSurrogates < surrogateCount;
}

int utf8Length(char32_t value) {
    return value < firstNonAscii ? 1 : value < firstOfThreeBytes ? 2 : value < firstSupplementary ? 3 : 4;
}

struct Sequence {
    char32_t value = 0;
    int length = 1;
    bool valid = false;
};

Sequence readSequence(const unsigned char* bytes) {
    if (bytes[0] < firstNonAscii) return {bytes[0], 1, true};
    const int length = std::countl_one(bytes[0]);
    if (length < 2 || length > longestSequence) return {};

    char32_t value = bytes[0] & (leadBits >> length);
    for (int i = 1; i < length; ++i) {
        if ((bytes[i] & ~continuationBits) != continuationMark) return {};
        value = value << bitsPerContinuation | (bytes[i] & continuationBits);
    }
    const bool shortestForm = utf8Length(value) == length;
    return {value, length, shortestForm && value <= lastCodePoint && value - escapes >= escapeCount};
}

/// A lone encoded surrogate is let through, but two that would pair up come back as other bytes.
Sequence readCharacter(const unsigned char* bytes) {
    const Sequence first = readSequence(bytes);
    if (!first.valid || !isHighSurrogate(first.value)) return first;
    const Sequence second = readSequence(bytes + first.length);
    if (second.valid && isLowSurrogate(second.value)) return {.length = first.length + second.length};
    return first;
}

/// Fills a buffer, or only counts when there is none.
template <class Unit>
struct Output {
    Unit* units;
    int32_t capacity;
    int32_t used = 0;

    bool hasRoom(int count) const { return !units || count <= capacity - used; }

    void put(char32_t unit) {
        if (units) units[used] = static_cast<Unit>(unit);
        ++used;
    }

    int32_t finish() {
        if (units && used < capacity) units[used] = 0;
        return used;
    }
};

bool write(Output<char16_t>& out, char32_t value) {
    constexpr int pairAndTerminator = 3;
    const bool single = value < firstSupplementary;
    if (!out.hasRoom(single ? 1 : pairAndTerminator)) return false;
    if (single) {
        out.put(value);
    } else {
        out.put(highSurrogates + (value - firstSupplementary) / surrogateCount);
        out.put(lowSurrogates + value % surrogateCount);
    }
    return true;
}

bool write(Output<char>& out, char32_t value) {
    const bool escaped = value >= escapes + firstNonAscii && value < escapes + escapeCount;
    const int length = escaped ? 1 : utf8Length(value);
    if (!out.hasRoom(length)) return false;

    int shift = (length - 1) * bitsPerContinuation;
    const unsigned leadMark = length == 1 ? 0 : leadMarks >> length;
    out.put(escaped ? value - escapes : leadMark | value >> shift);
    while ((shift -= bitsPerContinuation) >= 0)
        out.put(continuationMark | (value >> shift & continuationBits));
    return true;
}

} // namespace

int32_t utf8ToUtf16(const char* text, char16_t* out, int32_t capacity) {
    Output<char16_t> output{out, capacity};
    bool fits = true;
    for (auto* bytes = reinterpret_cast<const unsigned char*>(text); fits && *bytes;) {
        const Sequence character = readCharacter(bytes);
        if (character.valid)
            fits = write(output, character.value);
        else
            for (int i = 0; fits && i < character.length; ++i) fits = write(output, escapes + bytes[i]);
        bytes += character.length;
    }
    return output.finish();
}

int32_t utf16ToUtf8(const char16_t* text, char* out, int32_t capacity) {
    Output<char> output{out, capacity};
    while (char32_t value = *text++) {
        if (isHighSurrogate(value) && isLowSurrogate(*text))
            value =
                firstSupplementary + (value - highSurrogates) * surrogateCount + (*text++ - lowSurrogates);
        if (!write(output, value)) break;
    }
    return output.finish();
}

} // namespace os

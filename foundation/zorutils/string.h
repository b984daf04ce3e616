#pragma once

#include "foundation/ruxutils/printf_format.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <utility>

namespace ZORUtils {

/// UTF-8 text on the module heap. The object is one pointer to the terminated text, whose header
/// lies just before it in the same block; the main plug-in shares that layout.
///
/// No operation reports a failed allocation: the string then keeps its old text, and a new string
/// is empty. A null C string counts as the empty text.
class ZorString {
public:
    static constexpr int notFound = -1;

    ZorString();
    ZorString(const char* source);
    explicit ZorString(std::string_view source);
    explicit ZorString(const char16_t* source);
    ZorString(const ZorString& other);
    ZorString(ZorString&& other) noexcept;
    ~ZorString();

    ZorString& operator=(const char* source);
    ZorString& operator=(std::string_view source);
    ZorString& operator=(const char16_t* source);
    ZorString& operator=(const ZorString& other);
    ZorString& operator=(ZorString&& other) noexcept;

    /// A new string holding the formatted text.
    PRINTF_FORMAT(1, 2) static ZorString format(const char* format, ...);
    /// Replaces the text with the formatted text. No argument may point into this string.
    PRINTF_FORMAT(2, 3) void printf(const char* format, ...);
    PRINTF_FORMAT(2, 0) void vprintf(const char* format, va_list arguments);

    /// Never null.
    const char* ptr() const { return text; }
    /// The text for writing up to `capacity()` characters; `setLength` must follow.
    char* data() { return text; }
    std::string_view view() const { return {text, size_t(length())}; }
    int length() const { return header().length; }
    int capacity() const { return header().capacity; }
    bool empty() const { return length() == 0; }
    char operator[](int index) const { return text[index]; }
    /// 0 for the empty string.
    unsigned char lastChar() const { return empty() ? 0 : static_cast<unsigned char>(text[length() - 1]); }

    /// The text as UTF-16, valid until the next `toWide` on this string or its destruction. It is
    /// empty when memory runs out. The copy is kept in the string, so this is not for two threads.
    const char16_t* toWide() const;

    bool operator==(const char* other) const;
    bool operator==(const ZorString& other) const { return *this == other.text; }

    /// What is appended may be a piece of this string.
    ZorString& operator+=(std::string_view tail);
    ZorString& operator+=(const ZorString& tail) { return *this += tail.view(); }
    ZorString& operator+=(const char* tail);
    ZorString& operator+=(const char16_t* tail);
    ZorString& operator+=(char c) { return *this += std::string_view(&c, 1); }

    friend ZorString operator+(ZorString head, const ZorString& tail) { return std::move(head += tail); }
    friend ZorString operator+(ZorString head, const char* tail) { return std::move(head += tail); }

    /// Makes room for `n` characters; false when memory runs out. The block never shrinks.
    bool reserve(int n);
    /// Ends the text at `n`, at most the capacity, or for -1 at its first zero. Returns the length.
    int setLength(int n = -1);
    /// Cuts the text to `n` characters if it is longer.
    void truncate(int n);
    void removeLast() { truncate(length() - 1); }
    /// Changes "A" to "Z" only.
    void toLower();
    /// Replaces every `what`, left to right and without overlaps. Returns how many; 0 for a null or
    /// empty `what` or a null `with`.
    int replace(const char* what, const char* with);

    /// The index of the first occurrence at or after `start`, or `notFound`.
    int find(char c, int start = 0) const;
    int find(const char* what, int start = 0) const;
    /// Up to `count` characters from `position`; both are clamped to the text.
    ZorString substr(int position, int count = INT32_MAX) const;

    /// Reads a 32-bit length and that many bytes. False, with the string empty, when the length is
    /// negative or passes the end of the file, the read falls short or memory runs out.
    bool read(FILE* file);

private:
    struct Header {
        int32_t capacity; ///< Without the terminator; 0 marks a static block, never written or freed.
        int32_t length;
        char16_t* wideCopy;
    };
    static_assert(sizeof(Header) == 16);

    static char* staticEmptyText();
    Header& header() const { return reinterpret_cast<Header*>(text)[-1]; }
    bool ownsBlock() const { return capacity() > 0; }
    bool writeAt(int position, std::string_view source);
    bool writeAt(int position, const char16_t* source);

    char* text = staticEmptyText();
};

static_assert(sizeof(ZorString) == sizeof(char*));

} // namespace ZORUtils

#pragma once

#include <cstdint>

// Any byte string survives the trip to UTF-16 and back: a byte that is not valid UTF-8 travels as
// the code point U+100000 + byte.

namespace os {

/// Converts a terminated text and returns the units written, not counting the terminator, which is
/// added when there is room. Give it the counted length + 1 units. A null `out` only counts.
int32_t utf8ToUtf16(const char* text, char16_t* out = nullptr, int32_t capacity = 0);

/// The reverse, in bytes. A character that does not fit whole ends the conversion.
int32_t utf16ToUtf8(const char16_t* text, char* out = nullptr, int32_t capacity = 0);

} // namespace os

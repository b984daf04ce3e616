#pragma once

#include "foundation/ruxutils/printf_format.h"

#include <cstdarg>
#include <cstdint>

/// Copies at most `size` - 1 characters and a terminator, and returns how many bytes that was.
/// A size of 0 or less writes nothing.
int copyStringN(char* destination, const char* source, int size);

namespace RuxUtils {

/// Formats into `size` bytes and always terminates. Returns the length, or -1 when the text was
/// cut or could not be formatted. A size of 0 or less writes nothing and gives 0.
PRINTF_FORMAT(3, 4) int32_t safeSnprintf(char* buffer, int32_t size, const char* format, ...);
PRINTF_FORMAT(3, 0) int32_t safeVsnprintf(char* buffer, int32_t size, const char* format, va_list arguments);

/// Writes `value` in a radix from 2 to 16 (any other gives the empty text) into `size` bytes and
/// returns `out`. Only radix 10 shows a sign. A number that does not fit loses its leading digits.
char* intToText(int64_t value, char* out, int32_t radix, int32_t size);

} // namespace RuxUtils

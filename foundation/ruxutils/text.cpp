#include "foundation/ruxutils/text.h"

#include <algorithm>
#include <cstdio>

int copyStringN(char* destination, const char* source, int size) {
    if (size <= 0) return 0;
    int length = 0;
    for (; length < size - 1 && source[length]; ++length) destination[length] = source[length];
    destination[length] = 0;
    return length + 1;
}

namespace RuxUtils {

int32_t safeSnprintf(char* buffer, int32_t size, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int32_t length = safeVsnprintf(buffer, size, format, arguments);
    va_end(arguments);
    return length;
}

int32_t safeVsnprintf(char* buffer, int32_t size, const char* format, va_list arguments) {
    if (size <= 0) return 0;
    const int length = std::vsnprintf(buffer, size_t(size), format, arguments);
    if (length < 0) buffer[0] = 0;
    return length >= 0 && length < size ? length : -1;
}

char* intToText(int64_t value, char* out, int32_t radix, int32_t size) {
    if (size <= 0) return out;
    char* const last = out + size - 1;
    char* end = out;
    if (radix >= 2 && radix <= 16) {
        uint64_t rest = value < 0 ? 0 - uint64_t(value) : uint64_t(value);
        for (; end < last && (rest > 0 || end == out); rest /= uint64_t(radix))
            *end++ = "0123456789ABCDEF"[rest % uint64_t(radix)];
        if (value < 0 && radix == 10 && end < last) *end++ = '-';
    }
    std::reverse(out, end);
    *end = 0;
    return out;
}

} // namespace RuxUtils

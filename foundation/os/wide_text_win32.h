#pragma once

#include "foundation/os/utf16.h"

#include <cerrno>
#include <cstdlib>
#include <span>

namespace os {

/// The UTF-16 form of a UTF-8 text, for one call into the system.
class WideText {
public:
    explicit WideText(const char* text) {
        const int32_t capacity = utf8ToUtf16(text, nullptr, 0) + 1;
        units = static_cast<char16_t*>(std::malloc(capacity * sizeof(char16_t)));
        if (units) utf8ToUtf16(text, units, capacity);
    }
    ~WideText() {
        const int callResult = errno;
        std::free(units);
        errno = callResult;
    }
    WideText(const WideText&) = delete;
    WideText& operator=(const WideText&) = delete;

    /// Empty when memory is short, so that the call fails as it does for any bad name.
    operator const wchar_t*() const { return units ? reinterpret_cast<const wchar_t*>(units) : L""; }

private:
    char16_t* units;
};

/// Stores the UTF-8 form of a text that the system gave. False when it does not fit.
inline bool copyAsUtf8(const wchar_t* text, std::span<char> out) {
    const auto* units = reinterpret_cast<const char16_t*>(text);
    if (size_t(utf16ToUtf8(units, nullptr, 0)) >= out.size()) return false;
    utf16ToUtf8(units, out.data(), int32_t(out.size()));
    return true;
}

} // namespace os

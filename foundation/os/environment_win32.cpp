#include "foundation/os/environment.h"

#include "foundation/os/wide_text_win32.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace os {

// The system is asked, not the C runtime: that keeps a copy, which misses whatever the host or a script
// sets later through a runtime of its own.
bool getEnvironment(const char* name, std::span<char> value) {
    const WideText wideName(name);
    const DWORD size = GetEnvironmentVariableW(wideName, nullptr, 0);
    if (size == 0) return false;
    const std::unique_ptr<wchar_t, decltype(&std::free)> text(
        static_cast<wchar_t*>(std::calloc(size, sizeof(wchar_t))), std::free);
    return text && GetEnvironmentVariableW(wideName, text.get(), size) < size &&
           copyAsUtf8(text.get(), value);
}

bool setEnvironment(const char* name, const char* value) {
    return _wputenv_s(WideText(name), WideText(value ? value : "")) == 0;
}

void getSystemDrive(std::span<char> folder) {
    if (!getEnvironment("SystemDrive", folder)) std::snprintf(folder.data(), folder.size(), "C:");
}

} // namespace os

#include "foundation/os/environment.h"

#include "foundation/os/wide_text_win32.h"

#include <cstdio>
#include <cstdlib>

namespace os {

bool getEnvironment(const char* name, std::span<char> value) {
    const wchar_t* text = _wgetenv(WideText(name));
    return text && copyAsUtf8(text, value);
}

bool setEnvironment(const char* name, const char* value) {
    return _wputenv_s(WideText(name), WideText(value ? value : "")) == 0;
}

void getSystemDrive(std::span<char> folder) {
    if (!getEnvironment("SystemDrive", folder)) std::snprintf(folder.data(), folder.size(), "C:");
}

} // namespace os

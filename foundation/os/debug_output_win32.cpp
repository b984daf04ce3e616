/*
 * Converts the text to wide characters for the debugger's output channel.
 */
#include "foundation/os/debug_output.h"

#include "foundation/os/wide_text_win32.h"

#include <windows.h>

namespace os {

void writeToDebugger(const char* text) {
    OutputDebugStringW(WideText(text));
}

} // namespace os

#include "foundation/ruxutils/debug_print.h"

#include "foundation/os/debug_output.h"
#include "foundation/ruxutils/text.h"

namespace RuxUtils {

void debugPrint(const char* format, ...) {
    char text[4096];
    va_list arguments;
    va_start(arguments, format);
    safeVsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    os::debugOutput(text);
}

} // namespace RuxUtils

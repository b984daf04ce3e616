#pragma once

#include "foundation/ruxutils/printf_format.h"

namespace RuxUtils {

/// Sends the formatted text, cut at 4095 characters, to the debugger and not to the log.
PRINTF_FORMAT(1, 2) void debugPrint(const char* format, ...);

} // namespace RuxUtils

#include "foundation/ruxutils/exception_msg.h"

#include <cstdarg>
#include <cstdio>

namespace RuxUtils {

ExceptionMsg::ExceptionMsg(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(message, sizeof message, format, arguments);
    va_end(arguments);
}

} // namespace RuxUtils

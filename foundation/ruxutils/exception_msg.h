#pragma once

#include "foundation/ruxutils/printf_format.h"

namespace RuxUtils {

/// An exception that carries its message within itself, so that it can report that memory ran out.
class ExceptionMsg {
public:
    /// Formats like printf; the message is cut at 1023 characters.
    PRINTF_FORMAT(2, 3) explicit ExceptionMsg(const char* format, ...);
    ExceptionMsg(const ExceptionMsg&) = default;
    virtual ~ExceptionMsg() = default;

    virtual const char* what() const { return message; }

private:
    char message[1024] = {};
};

} // namespace RuxUtils

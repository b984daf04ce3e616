/*
 * Appends formatted text to a log file, opening and closing it for each message. One lock covers
 * both the path and the writing, so that messages from several threads neither mix nor meet a
 * half-copied path.
 */
#include "foundation/zorutils/log.h"

#include "foundation/os/debug_output.h"
#include "foundation/ruxutils/files.h"
#include "foundation/ruxutils/sync.h"
#include "foundation/ruxutils/text.h"

#include <cstdarg>
#include <cstdio>
#include <new>

using RuxUtils::CriticalSection;

namespace {

// Empty until a path is set, and openLog then yields a null handle.
char logPath[512];

/// Never destroyed, so that the destructors of other statics can still log.
CriticalSection& logLock() {
    alignas(CriticalSection) static std::byte storage[sizeof(CriticalSection)];
    static CriticalSection* const lock = new (storage) CriticalSection;
    return *lock;
}

RuxUtils::FileHandle openLog(const char* mode) {
    return RuxUtils::FileHandle(logPath[0] ? RuxUtils::fopenUtf8(logPath, mode) : nullptr);
}

PRINTF_FORMAT(1, 0) void copyToDebugger(const char* format, va_list arguments) {
    char text[1024];
    va_list copied;
    // Formatting uses up a va_list, and logMessage still needs the original for the file.
    va_copy(copied, arguments);
    RuxUtils::safeVsnprintf(text, sizeof text, format, copied);
    va_end(copied);
    os::debugOutput(text);
}

} // namespace

const char* setLogFilePath(const char* path, OldLogLines oldLines) {
    const RuxUtils::CriticalSectionLock hold(logLock());
    if (path) copyStringN(logPath, path, sizeof logPath);
    // Opening in "wt" mode empties the file; the unnamed handle closes it at once.
    if (oldLines == OldLogLines::discard) openLog("wt");
    return logPath;
}

void logMessage(const char* format, ...) {
    if (!format) return;
    va_list arguments;
    va_start(arguments, format);
    const RuxUtils::CriticalSectionLock hold(logLock());
    // The "#" is not removed, so it appears in the file too.
    if (format[0] == '#') copyToDebugger(format, arguments);
    // The file is closed after every text, so that nothing is lost when the process dies.
    if (const RuxUtils::FileHandle file = openLog("at")) std::vfprintf(file.get(), format, arguments);
    va_end(arguments);
}

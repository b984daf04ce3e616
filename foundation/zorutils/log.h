#pragma once

#include "foundation/ruxutils/printf_format.h"

/// What `setLogFilePath` does with the lines that the file holds already.
enum class OldLogLines { keep, discard };

/// Points the log at a file; until then no line reaches one. At most 511 characters of the path
/// are kept, and a null path keeps the present one. Returns the stored path.
const char* setLogFilePath(const char* path, OldLogLines oldLines = OldLogLines::keep);

/// Appends the formatted text to the log file, whole, from any thread. Nothing is added: the
/// caller writes the level ("[ERROR] ", "[WARNING] ", "[INFO] ") and the line end. A format that
/// begins with "#" also goes to the debugger. A text that cannot be written is lost silently.
PRINTF_FORMAT(1, 2) void logMessage(const char* format, ...);

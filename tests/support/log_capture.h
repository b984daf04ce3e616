#pragma once

#include "foundation/zorutils/log.h"
#include "tests/support/folders.h"

#include <string>

namespace test {

/// The file's text with plain line ends, whichever the system writes.
inline std::string readTextFile(const std::string& path) {
    std::string text = readFile(path);
    std::erase(text, '\r');
    return text;
}

inline int timesFound(std::string_view text, std::string_view piece) {
    int count = 0;
    for (size_t at = text.find(piece); at != text.npos; at = text.find(piece, at + 1)) ++count;
    return count;
}

/// While it lives, the test program's log goes to a fresh file.
class LogCapture {
public:
    LogCapture() { setLogFilePath(path.c_str(), OldLogLines::discard); }
    LogCapture(const LogCapture&) = delete;
    ~LogCapture() { setLogFilePath(""); }

    /// Everything logged so far.
    std::string text() const { return readTextFile(path); }
    bool contains(std::string_view piece) const { return text().find(piece) != std::string::npos; }

private:
    const std::string path = scratchPath("captured.log");
};

} // namespace test

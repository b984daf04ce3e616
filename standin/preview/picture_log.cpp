#include "standin/preview/picture_log.h"

#include "foundation/os/environment.h"
#include "foundation/os/path.h"
#include "standin/simulator/whole_file.h"

#include <cstdio>
#include <memory>

namespace standin {
namespace {

// The simulator's log, which the library names so under the drive's product folder.
constexpr char libraryLogFolder[] = "Zorvane", libraryLogName[] = "Zorvane 3ds Max 2019.log";

/// The bytes of the file, or nothing when it cannot be read.
std::string readWholeFile(const std::filesystem::path& path) {
    const std::unique_ptr<std::FILE, decltype(&std::fclose)> file(
        os::openFile(reinterpret_cast<const char*>(path.u8string().c_str()), "rb"), std::fclose);
    std::string bytes;
    if (!file) return bytes;
    char buffer[4096];
    for (size_t read; (read = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;)
        bytes.append(buffer, read);
    return bytes;
}

int linesStarting(std::string_view text, std::string_view start) {
    int count = 0;
    for (size_t line = 0; line < text.size();) {
        if (text.substr(line).starts_with(start)) ++count;
        const size_t end = text.find('\n', line);
        if (end == text.npos) break;
        line = end + 1;
    }
    return count;
}

std::string counted(int count, const char* thing) {
    return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

/// "smoke.png" gives "smoke.log". A picture that is called so itself gets ".log" added.
std::string logBeside(const std::string& picture) {
    const std::string_view name = os::fileNameOf(picture);
    const size_t dot = name.rfind('.');
    const std::string stem =
        dot == name.npos || dot == 0 ? picture : picture.substr(0, picture.size() - name.size() + dot);
    const std::string log = stem + ".log";
    return log == picture ? picture + ".log" : log;
}

/// Empty when the log holds neither warnings nor errors.
std::string noteOn(const std::string& log, std::string_view lines) {
    const int warnings = linesStarting(lines, "[WARNING] "), errors = linesStarting(lines, "[ERROR] ");
    if (warnings + errors == 0) return {};
    std::string note = log + ": ";
    if (warnings > 0) note += counted(warnings, "warning");
    if (warnings > 0 && errors > 0) note += ", ";
    if (errors > 0) note += counted(errors, "error");
    return note;
}

} // namespace

void PictureLogs::logInto(const std::filesystem::path& drive) {
    os::setEnvironment("SystemDrive", reinterpret_cast<const char*>(drive.u8string().c_str()));
    libraryLog = drive / libraryLogFolder / libraryLogName;
}

void PictureLogs::keepFor(const std::string& picture) {
    if (libraryLog.empty()) return;
    const std::string lines = readWholeFile(libraryLog);
    std::error_code ignored;
    std::filesystem::remove(libraryLog, ignored);
    const std::string log = logBeside(picture);
    try {
        writeWholeFile(log, lines);
    } catch (const std::runtime_error&) {
        return;
    }
    if (std::string note = noteOn(log, lines); !note.empty()) notable.push_back(std::move(note));
}

} // namespace standin

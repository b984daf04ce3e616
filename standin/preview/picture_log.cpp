/*
 * Gives each picture a log of its own, made from the one file that the library writes. `logInto`
 * sends that file into a given folder and remembers its path, and until then the other methods
 * that read it do nothing. After a render, `keepFor` reads the file, removes it and writes its
 * lines beside the picture, so `errors`, which leaves the file in place, has to be asked before
 * that. What the user should hear of gathers in `notable`.
 */
#include "standin/preview/picture_log.h"

#include "foundation/os/environment.h"
#include "foundation/os/path.h"
#include "standin/simulator/whole_file.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace standin {
namespace {

/// How the library begins a line of the log that tells of an error.
constexpr std::string_view errorStart = "[ERROR] ";

// The simulator's log, which the library names so under the drive's product folder.
constexpr char libraryLogFolder[] = "Zorvane", libraryLogName[] = "Zorvane 3ds Max 2019.log";

/// The bytes of the file, or nothing when it cannot be read.
std::string readWholeFile(const std::filesystem::path& path) {
    // `unique_ptr` does not call `fclose` on null, so a file that did not open needs no care of
    // its own.
    const std::unique_ptr<std::FILE, decltype(&std::fclose)> file(
        os::openFile(reinterpret_cast<const char*>(path.u8string().c_str()), "rb"), std::fclose);
    std::string bytes;
    if (!file) return bytes;
    char buffer[4096];
    for (size_t read; (read = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;)
        bytes.append(buffer, read);
    return bytes;
}

/// The lines of `text` that begin with `start`, without it.
std::vector<std::string_view> linesStarting(std::string_view text, std::string_view start) {
    std::vector<std::string_view> found;
    for (size_t line = 0; line < text.size();) {
        // A last line without a line break ends with the text, and the step past `end` then ends
        // the loop.
        const size_t end = std::min(text.find('\n', line), text.size());
        if (text.substr(line).starts_with(start))
            found.push_back(text.substr(line + start.size(), end - line - start.size()));
        line = end + 1;
    }
    return found;
}

std::string counted(int count, const char* thing) {
    return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

/// Empty when the log holds neither warnings nor errors.
std::string noteOn(const std::string& log, std::string_view lines) {
    const auto warnings = static_cast<int>(linesStarting(lines, "[WARNING] ").size());
    const auto errors = static_cast<int>(linesStarting(lines, errorStart).size());
    if (warnings + errors == 0) return {};
    std::string note = log + ": ";
    if (warnings > 0) note += counted(warnings, "warning");
    if (warnings > 0 && errors > 0) note += ", ";
    if (errors > 0) note += counted(errors, "error");
    return note;
}

} // namespace

std::string PictureLogs::logBeside(const std::string& picture) {
    const std::string_view name = os::fileNameOf(picture);
    // Looks for the dot in the file's name alone, so that one in a folder's name is left as it is.
    // A name such as ".png" has its dot at 0 and counts as having no extension.
    const size_t dot = name.rfind('.');
    // For "out/a.png" this keeps 9 - 5 + 1 = 5 characters, "out/a", and the log is "out/a.log".
    const std::string stem =
        dot == name.npos || dot == 0 ? picture : picture.substr(0, picture.size() - name.size() + dot);
    const std::string log = stem + ".log";
    // A picture named "a.log" would be overwritten by its own log, which becomes "a.log.log"
    // instead.
    return log == picture ? picture + ".log" : log;
}

void PictureLogs::logInto(const std::filesystem::path& drive) {
    os::setEnvironment("SystemDrive", reinterpret_cast<const char*>(drive.u8string().c_str()));
    libraryLog = drive / libraryLogFolder / libraryLogName;
}

void PictureLogs::keepFor(const std::string& picture, const std::string& failed) {
    if (libraryLog.empty()) return;
    std::string lines = readWholeFile(libraryLog);
    std::error_code ignored;
    // Removed so that these lines do not turn up again in the next picture's log. This overload
    // reports a failure through `ignored` and does not throw it.
    std::filesystem::remove(libraryLog, ignored);
    const std::string log = logBeside(picture);
    if (!failed.empty()) {
        if (!lines.empty() && !lines.ends_with('\n')) lines += '\n';
        // Does not begin with the library's mark for an error, so `noteOn` leaves it out of its
        // count.
        lines += "preview: this render failed and wrote no picture: " + failed + "\n";
    }
    try {
        writeWholeFile(log, lines);
    } catch (const std::runtime_error& unwritten) {
        // Returns at once, since a count of warnings would point the user to a log that was not
        // written.
        notable.emplace_back(std::string(unwritten.what()) + "; what the library logged is lost");
        return;
    }
    if (std::string note = noteOn(log, lines); !note.empty()) notable.push_back(std::move(note));
}

std::vector<std::string> PictureLogs::errors() const {
    if (libraryLog.empty()) return {};
    const std::string lines = readWholeFile(libraryLog);
    const std::vector<std::string_view> found = linesStarting(lines, errorStart);
    // Copied into strings, because the views point into `lines`, which ends with this call.
    return {found.begin(), found.end()};
}

} // namespace standin

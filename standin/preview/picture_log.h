#pragma once

#include <exception>
#include <filesystem>
#include <string>
#include <vector>

namespace standin {

/// The library appends its log to one file under the system drive that it is given. The preview gives it a
/// scratch folder, and keeps what it logs for each picture beside the picture: "smoke.png" gets "smoke.log".
class PictureLogs {
public:
    /// Has the library log into `drive`, which must stay until the last picture is kept.
    void logInto(const std::filesystem::path& drive);

    /// Moves what the library has logged since the last picture beside `picture`, replacing an older log.
    /// When that cannot be written, the lines are dropped, so that the next picture starts afresh.
    void keepFor(const std::string& picture);

    /// One line for each kept log that holds warnings or errors, which names it: "smoke.log: 2 warnings".
    const std::vector<std::string>& notes() const { return notable; }

    /// Keeps the picture's log on every way out of a scope.
    class Scope {
    public:
        Scope(PictureLogs& logs, std::string picture) : logs(logs), picture(std::move(picture)) {}
        Scope(const Scope&) = delete;
        // A log that cannot be kept must not end the program while it unwinds.
        ~Scope() {
            try {
                logs.keepFor(picture);
            } catch (const std::exception&) {
            }
        }

    private:
        PictureLogs& logs;
        const std::string picture;
    };

private:
    std::filesystem::path libraryLog;
    std::vector<std::string> notable;
};

} // namespace standin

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
    /// A render that `failed` (with that reason) ends its log with a line that says so, since a picture of an
    /// earlier render may still lie beside it. When the log cannot be written, the lines are dropped, so
    /// that the next picture starts afresh, and a note says why.
    void keepFor(const std::string& picture, const std::string& failed = {});

    /// The library's errors since the last picture was kept, each without its "[ERROR] " and line end.
    std::vector<std::string> errors() const;

    /// One line for each kept log that holds warnings or errors, which names it: "smoke.log: 2 warnings",
    /// and one for each log that could not be written.
    const std::vector<std::string>& notes() const { return notable; }

    /// "smoke.png" gives "smoke.log". A picture that is called so itself gets ".log" added.
    static std::string logBeside(const std::string& picture);

    /// Keeps the picture's log on every way out of a scope.
    class Scope {
    public:
        Scope(PictureLogs& logs, std::string picture) : logs(logs), picture(std::move(picture)) {}
        Scope(const Scope&) = delete;
        // A log that cannot be kept must not end the program while it unwinds.
        ~Scope() {
            try {
                logs.keepFor(picture, failure);
            } catch (const std::exception&) {
            }
        }

        /// The render ends without a picture, for this reason.
        void fail(std::string why) { failure = std::move(why); }

    private:
        PictureLogs& logs;
        const std::string picture;
        std::string failure;
    };

private:
    std::filesystem::path libraryLog;
    std::vector<std::string> notable;
};

} // namespace standin

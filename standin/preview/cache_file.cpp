/*
 * Examines a cache file with plain file operations and explains in words what is wrong with it. An
 * empty optional means that nothing was found, not that the file can be read. The kind of the file
 * is asked of the file system before anything is opened.
 */
#include "standin/preview/cache_file.h"

#include "cache/frame/frame_data.h"
#include "cache/io/tuvo_format.h"
#include "foundation/os/file.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace standin {
namespace {

namespace fs = std::filesystem;

fs::path fromUtf8(const std::string& path) {
    // A char8_t string is taken as UTF-8 on every platform, where plain chars would go by the
    // system's own encoding on Windows.
    return std::u8string(path.begin(), path.end());
}

std::optional<fs::file_type> typeOf(const std::string& path, std::error_code& error) {
    const fs::file_status status = fs::status(fromUtf8(path), error);
    // Tested before the error, which may be set for a missing file too. Links are followed, so a
    // link counts as what it points to.
    if (status.type() == fs::file_type::not_found) return fs::file_type::not_found;
    if (error) return std::nullopt;
    return status.type();
}

/// Closes the file at the end of the scope.
struct OpenFile {
    explicit OpenFile(const std::string& path) : file(os::openFile(path.c_str(), "rb")) {}
    OpenFile(const OpenFile&) = delete;
    ~OpenFile() {
        if (file) std::fclose(file);
    }
    std::FILE* const file;
};

} // namespace

std::optional<std::string> findFileFault(const std::string& path) {
    std::error_code error;
    const std::optional<fs::file_type> type = typeOf(path, error);
    // Such as a folder on the way that the user may not look into.
    if (!type) return error.message();
    if (*type == fs::file_type::not_found) return "there is no such file";
    if (*type == fs::file_type::directory)
        return "it is a folder; give a file in it, or a pattern such as smoke_####.tuv";
    // Has to come before the open, which can itself block on a pipe.
    if (*type != fs::file_type::regular) return "it is not a regular file";
    const OpenFile opened(path);
    // The reason is read straight after the failed open, before another call can change errno.
    if (!opened.file) return std::strerror(errno);
    if (os::fileSize(opened.file) == 0) return "the file is empty";
    return std::nullopt;
}

bool isIrregularFile(const std::string& path) {
    std::error_code error;
    const std::optional<fs::file_type> type = typeOf(path, error);
    // False also when the type cannot be determined; findFileFault() reports that case.
    return type && *type != fs::file_type::not_found && *type != fs::file_type::directory &&
           *type != fs::file_type::regular;
}

std::optional<std::string> findUnknownTuvVersion(const std::string& path) {
    const OpenFile opened(path);
    // The footer ends the file: the version, then the magic.
    std::array<char, sizeof(int32_t) + Tuvo::footerMagic.size()> footer{};
    // A file shorter than the footer fails here, as there is nothing to seek back to. That yields
    // no finding.
    if (!opened.file || !os::seekFile(opened.file, -static_cast<int64_t>(footer.size()), SEEK_END) ||
        std::fread(footer.data(), footer.size(), 1, opened.file) != 1)
        return std::nullopt;
    // Without the magic this is not a Tuvo file, and its version bytes would mean nothing.
    if (std::string_view(footer.data() + sizeof(int32_t), Tuvo::footerMagic.size()) != Tuvo::footerMagic)
        return std::nullopt;
    int32_t version = 0;
    // Copied because the bytes in a char array need not be aligned for an int32_t.
    std::memcpy(&version, footer.data(), sizeof version);
    // Known are a continuous range and one separate number beside it.
    const bool isKnown = (version >= Tuvo::firstVersion && version <= Tuvo::latestVersion) ||
                         version == ZorvaneFrameData::highestVersion;
    if (isKnown) return std::nullopt;
    return "version " + std::to_string(version) + " is not one that this reader knows (it reads " +
           std::to_string(Tuvo::firstVersion) + " to " + std::to_string(Tuvo::latestVersion) + ", and " +
           std::to_string(ZorvaneFrameData::highestVersion) + ")";
}

} // namespace standin

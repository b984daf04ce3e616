/*
 * Implements the file calls on POSIX functions. Paths go through NativePath first, while open
 * files are reached by their stream or descriptor.
 */
#include "foundation/os/file.h"

#include "foundation/os/native_path_posix.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace os {

const char pathSeparator = '/';

std::FILE* openFile(const char* path, const char* mode) {
    std::FILE* file = std::fopen(NativePath(path), mode);
    struct stat facts;
    // fopen can open a folder for reading, so the result is checked. Asking the descriptor, not
    // the path, makes sure that it is the opened file that is judged.
    if (!file || fstat(fileno(file), &facts) != 0 || !S_ISDIR(facts.st_mode)) return file;
    std::fclose(file);
    // Set after fclose, which may change errno itself.
    errno = EACCES;
    return nullptr;
}

int statFile(const char* path, FileStatus& status) {
    struct stat facts;
    if (stat(NativePath(path), &facts) != 0) return errno;
    status = {facts.st_size, facts.st_mtime, facts.st_atime, facts.st_ctime};
    return 0;
}

bool pathExists(const char* path) {
    return access(NativePath(path), F_OK) == 0;
}

bool makeFolder(const char* path) {
    return mkdir(NativePath(path), ACCESSPERMS) == 0;
}

bool seekFile(std::FILE* file, int64_t offset, int origin) {
    return fseeko(file, offset, origin) == 0;
}

int64_t tellFile(std::FILE* file) {
    return ftello(file);
}

int64_t fileSize(std::FILE* file) {
    struct stat facts;
    return fstat(fileno(file), &facts) == 0 ? facts.st_size : -1;
}

bool flushFileToDisk(std::FILE* file) {
    // The stream's buffer goes first, as fsync covers only what the system has already been given.
    return std::fflush(file) == 0 && fsync(fileno(file)) == 0;
}

} // namespace os

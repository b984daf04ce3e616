/*
 * Implements the file calls on the wide-character and 64-bit functions of the C runtime,
 * converting UTF-8 paths on the way.
 */
#include "foundation/os/file.h"

#include "foundation/os/wide_text_win32.h"

#include <direct.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>

namespace os {

const char pathSeparator = '\\';

std::FILE* openFile(const char* path, const char* mode) {
    return _wfopen(WideText(path), WideText(mode));
}

int statFile(const char* path, FileStatus& status) {
    struct _stat64 facts;
    // Cleared so that a stale error is not reported for a failure that sets none; EINVAL then
    // keeps the result nonzero.
    errno = 0;
    if (_wstat64(WideText(path), &facts) != 0) return errno != 0 ? errno : EINVAL;
    status = {facts.st_size, facts.st_mtime, facts.st_atime, facts.st_ctime};
    return 0;
}

bool pathExists(const char* path) {
    return _waccess(WideText(path), F_OK) == 0;
}

bool makeFolder(const char* path) {
    return _wmkdir(WideText(path)) == 0;
}

bool seekFile(std::FILE* file, int64_t offset, int origin) {
    return _fseeki64(file, offset, origin) == 0;
}

int64_t tellFile(std::FILE* file) {
    return _ftelli64(file);
}

int64_t fileSize(std::FILE* file) {
    // Asking the descriptor leaves the stream's position untouched.
    return _filelengthi64(_fileno(file));
}

bool flushFileToDisk(std::FILE* file) {
    // The stream must be emptied first, since FlushFileBuffers knows only what has reached the
    // system handle.
    return std::fflush(file) == 0 && FlushFileBuffers(HANDLE(_get_osfhandle(_fileno(file))));
}

} // namespace os

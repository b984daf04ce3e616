#pragma once

#include <cstdint>
#include <cstdio>

// Paths are UTF-8, and on every system both "/" and "\" separate their folders.

namespace os {

/// The separator that the system itself writes.
extern const char pathSeparator;

/// Times are seconds since 1970.
struct FileStatus {
    int64_t size = 0;
    int64_t modificationTime = 0;
    int64_t accessTime = 0;
    int64_t creationTime = 0;
};

/// `fopen`: null, with `errno` set, on failure. A folder cannot be opened.
std::FILE* openFile(const char* path, const char* mode);

/// Returns 0, or an error number that is never 0, with `status` left as it was.
int statFile(const char* path, FileStatus& status);

/// Whether a file or a folder has this path.
bool pathExists(const char* path);

/// Makes the last folder of `path`. False on failure, also when it exists already.
bool makeFolder(const char* path);

/// `fseek` with a 64-bit offset; `origin` is `SEEK_SET`, `SEEK_CUR` or `SEEK_END`.
bool seekFile(std::FILE* file, int64_t offset, int origin);

/// `ftell` with a 64-bit result, -1 on failure.
int64_t tellFile(std::FILE* file);

/// The size in bytes of an open file, -1 on failure. Output still in its buffer does not count.
int64_t fileSize(std::FILE* file);

/// Writes out the file's buffer and then the system's.
bool flushFileToDisk(std::FILE* file);

} // namespace os

/*
 * Locks and unlocks a file's whole possible range through its Windows handle.
 */
#include "foundation/os/file_lock.h"

#include <io.h>
#include <windows.h>

namespace os {
namespace {

HANDLE handleOf(std::FILE* file) {
    return HANDLE(_get_osfhandle(_fileno(file)));
}

} // namespace

bool tryLockFile(std::FILE* file, FileLockKind kind) {
    const DWORD flags =
        LOCKFILE_FAIL_IMMEDIATELY | (kind == FileLockKind::exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    OVERLAPPED fromStart{};
    // Offset 0 with both halves of the length at MAXDWORD also covers bytes added later; unlocking
    // has to name the same range.
    return LockFileEx(handleOf(file), flags, 0, MAXDWORD, MAXDWORD, &fromStart);
}

bool unlockFile(std::FILE* file) {
    OVERLAPPED fromStart{};
    return UnlockFileEx(handleOf(file), 0, MAXDWORD, MAXDWORD, &fromStart);
}

} // namespace os

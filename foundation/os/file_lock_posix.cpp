/*
 * Uses flock, whose lock belongs to the opening of the file, not to the process; LOCK_NB makes a
 * conflict fail at once.
 */
#include "foundation/os/file_lock.h"

#include <sys/file.h>

namespace os {

bool tryLockFile(std::FILE* file, FileLockKind kind) {
    return flock(fileno(file), (kind == FileLockKind::exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0;
}

bool unlockFile(std::FILE* file) {
    return flock(fileno(file), LOCK_UN) == 0;
}

} // namespace os

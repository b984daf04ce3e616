/*
 * Guards a cache file with two locks: its path in a set shared by the process's threads, then a
 * shared system lock on the file. Unlocking gives up both and closes the file.
 */
#include "cache/io/cache_file_lock.h"

#include "cache/frame/frame_data.h"
#include "cache/io/open_cache_file_set.h"
#include "foundation/os/file.h"
#include "foundation/os/file_lock.h"
#include "foundation/ruxutils/files.h"
#include "foundation/ruxutils/sync.h"

#include <cerrno>

namespace {

constexpr int tries = 30;
constexpr int millisecondsBetweenTries = 200;

RuxUtils::CriticalSection openFilesLock;
OpenCacheFileSet openFiles;

template <typename Attempt>
bool keepTrying(Pause pause, Attempt attempt) {
    // The pause also follows the last failed try, so giving up takes 30 * 200 ms = 6 s.
    for (int i = 0; i < tries; ++i) {
        if (attempt()) return true;
        pause(millisecondsBetweenTries);
    }
    return false;
}

bool claimName(const char* path) {
    const RuxUtils::CriticalSectionLock lock(openFilesLock);
    return !openFiles.find(path) && openFiles.insert(path);
}

bool releaseName(const char* path) {
    const RuxUtils::CriticalSectionLock lock(openFilesLock);
    return openFiles.erase(path);
}

} // namespace

std::FILE* openCacheFile(const char* path, bool failFast, Pause pause) {
    std::FILE* file = nullptr;
    keepTrying(pause, [&] {
        file = RuxUtils::fopenUtf8(path, "rb");
        // True here means stop trying, not success: the file may still be null.
        return file || failFast || errno != EINVAL;
    });
    return file;
}

bool lockCacheFile(std::FILE* file, const char* path, Pause pause) {
    if (!keepTrying(pause, [&] { return claimName(path); })) return false;
    if (keepTrying(pause, [&] { return os::tryLockFile(file, os::FileLockKind::shared); })) return true;
    releaseName(path);
    return false;
}

bool unlockCacheFile(const ZorvaneFrameData& frame, std::FILE* file, const char* path) {
    if (frame.flushOnClose) os::flushFileToDisk(file);
    const bool unlocked = os::unlockFile(file);
    const bool closed = std::fclose(file) == 0;
    // The name goes back only after the file is closed, and its release stands first so that an
    // earlier failure cannot skip it.
    return releaseName(path) && unlocked && closed;
}

/*
 * Checks how a cache file's lock waits, gives up and is released. The code under test takes its
 * pause as a function, so the tests pass one that counts instead of sleeping and can act in the
 * middle of a wait.
 */
#include "cache/io/cache_file_lock.h"
#include "foundation/os/file_lock.h"
#include "foundation/ruxutils/files.h"
#include "tests/cache/sample_cache.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class CacheFileLock : public testing::Test {
protected:
    CacheFileLock() {
        standin::TuvoFrame().write(path);
        pauses = 0;
        duringPause = [] {};
    }

    // Passed as a plain function pointer, so its state has to be static, and the constructor
    // resets it for each test.
    static void pause(int milliseconds) {
        EXPECT_EQ(milliseconds, 200);
        ++pauses;
        duringPause();
    }

    RuxUtils::FileHandle open() const {
        return RuxUtils::FileHandle(openCacheFile(path.c_str(), false, pause));
    }
    bool lock(const RuxUtils::FileHandle& file) const {
        return lockCacheFile(file.get(), path.c_str(), pause);
    }
    bool unlock(RuxUtils::FileHandle& file) const {
        // Unlocking takes over the handle, which is therefore released and empty afterwards.
        return unlockCacheFile(frame, file.release(), path.c_str());
    }

    static inline int pauses = 0;
    static inline std::function<void()> duringPause;
    const std::string path = test::scratchPath("locked.tuv");
    ZorvaneFrameData frame;
};

} // namespace

TEST_F(CacheFileLock, GivesUpOnAFileThatIsBeingWrittenAndLeavesNoTrace) {
    RuxUtils::FileHandle writer(RuxUtils::fopenUtf8(path.c_str(), "r+b"));
    ASSERT_TRUE(os::tryLockFile(writer.get(), os::FileLockKind::exclusive));
    EXPECT_FALSE(lock(open()));
    EXPECT_EQ(pauses, 30);

    ASSERT_TRUE(os::unlockFile(writer.get()));
    EXPECT_EQ(frame.loadFile(path.c_str(), nullptr, 0.0, true, false), ReadResult::ok);
    // An exclusive lock is possible only if neither the failed try nor the load left a lock
    // behind.
    EXPECT_TRUE(os::tryLockFile(writer.get(), os::FileLockKind::exclusive));
}

TEST_F(CacheFileLock, ASecondReaderWaitsForTheFirst) {
    RuxUtils::FileHandle first = open(), second = open();
    ASSERT_TRUE(lock(first));
    EXPECT_FALSE(os::tryLockFile(second.get(), os::FileLockKind::exclusive));
    EXPECT_FALSE(lock(second));
    EXPECT_EQ(pauses, 30);

    // The failed try already used 30 pauses, so the first reader lets go during the third pause of
    // the next one.
    duringPause = [&] { EXPECT_TRUE(pauses < 33 || unlock(first)); };
    EXPECT_TRUE(lock(second));
    EXPECT_EQ(pauses, 33);
    EXPECT_TRUE(unlock(second));
}

TEST_F(CacheFileLock, TheNameIsFreedEvenWhenUnlockingFails) {
    RuxUtils::FileHandle file = open();
    ASSERT_TRUE(lock(file));
    // Windows refuses to unlock a file twice.
    ASSERT_TRUE(os::unlockFile(file.get()));
    // The result is ignored because it may be a failure; what counts is that the next lock
    // succeeds without a pause.
    unlock(file);
    file = open();
    EXPECT_TRUE(lock(file) && unlock(file));
    EXPECT_EQ(pauses, 0);
}

TEST_F(CacheFileLock, AMissingFileIsNotWaitedFor) {
    EXPECT_EQ(openCacheFile("missing.tuv", false, pause), nullptr);
    EXPECT_EQ(pauses, 0);
}

/*
 * Runs the os layer for files, locks, folder listings, environment variables and loadable modules
 * against the real system, with the same expectations on Windows and POSIX. Files live below the
 * scratch folder, which is also what the SystemDrive variable names during the tests. A test that
 * changes that variable must therefore put it back for the ones after it.
 */
#include "foundation/os/environment.h"
#include "foundation/os/file.h"
#include "foundation/os/file_lock.h"
#include "foundation/os/folder_listing.h"
#include "foundation/os/module.h"
#include "tests/support/folders.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <ctime>
#include <memory>
#include <set>

namespace {

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;
using Names = std::set<std::string>;

// A failed open gives an empty File, for which unique_ptr does not call fclose.
File open(const std::string& path, const char* mode) {
    return {os::openFile(path.c_str(), mode), std::fclose};
}

// The set makes the comparison independent of the order in which the system lists names.
Names list(const std::string& pattern) {
    Names names;
    os::FolderListing listing(test::scratchPath(pattern).c_str());
    while (const char* name = listing.next()) names.insert(name);
    return names;
}

TEST(File, PathsAreUtf8AndTakeEitherSeparator) {
    const std::string folder = test::scratchPath("дим");
    ASSERT_TRUE(os::makeFolder(folder.c_str()));
    // An existing folder counts as a failure to make one.
    EXPECT_FALSE(os::makeFolder(folder.c_str()));
    const std::string path = folder + "\\煙.tuv";
    EXPECT_FALSE(os::pathExists(path.c_str()));

    const File file = open(path, "wb");
    ASSERT_TRUE(file);
    std::fputs("smoke", file.get());
    // Without the flush the text could still sit in the stdio buffer, and the second reader below
    // would miss it.
    EXPECT_TRUE(os::flushFileToDisk(file.get()));
    EXPECT_EQ(os::fileSize(file.get()), 5);
    EXPECT_EQ(test::readFile(folder + "/煙.tuv"), "smoke");
    EXPECT_TRUE(os::pathExists(path.c_str()));

    os::FileStatus status;
    ASSERT_EQ(os::statFile(path.c_str(), status), 0);
    EXPECT_EQ(status.size, 5);
    // The time is in seconds since the epoch, as std::time gives it.
    EXPECT_NEAR(double(status.modificationTime), double(std::time(nullptr)), 300.0);
}

TEST(File, FailuresGiveErrorNumbers) {
    const std::string missing = test::scratchPath("missing");
    EXPECT_FALSE(open(missing, "rb"));
    // Nothing may touch errno between the failed open and this line; the empty File closes
    // nothing.
    EXPECT_EQ(errno, ENOENT);
    // On POSIX fopen can open a folder for reading, so openFile has to refuse it itself.
    EXPECT_FALSE(open(test::scratchPath("."), "rb"));
    EXPECT_FALSE(open(std::string(40000, 'x'), "wb"));

    // The 7 is a marker: a failed statFile must leave the status as it was.
    os::FileStatus status{.size = 7};
    EXPECT_EQ(os::statFile(missing.c_str(), status), ENOENT);
    EXPECT_EQ(status.size, 7);
}

TEST(File, PositionsPassFourGigabytes) {
    const std::string path = test::scratchPath("short");
    test::writeFile(path, "abc");
    const File file = open(path, "rb");
    // 5 GiB does not fit into 32 bits. Seeking beyond the end of the 3 byte file is allowed and
    // does not extend it.
    constexpr int64_t distant = int64_t{5} << 30;
    ASSERT_TRUE(os::seekFile(file.get(), distant, SEEK_SET));
    EXPECT_EQ(os::tellFile(file.get()), distant);
    // From 5 GiB this leads back to offset 1, the b.
    ASSERT_TRUE(os::seekFile(file.get(), 1 - distant, SEEK_CUR));
    EXPECT_EQ(std::fgetc(file.get()), 'b');
    // Four bytes before the end of three would be offset -1.
    EXPECT_FALSE(os::seekFile(file.get(), -4, SEEK_END));
}

TEST(FileLock, ReadersShareAFileButNotWithAWriter) {
    using enum os::FileLockKind;
    const std::string path = test::scratchPath("locked");
    // The writer comes first because its mode creates the file that the others open. All three are
    // separate opens in one process, so a lock must belong to the open file; locks owned by the
    // process would not conflict here.
    const File writer = open(path, "wb"), first = open(path, "rb"), second = open(path, "rb");

    ASSERT_TRUE(os::tryLockFile(writer.get(), exclusive));
    EXPECT_FALSE(os::tryLockFile(first.get(), shared));
    ASSERT_TRUE(os::unlockFile(writer.get()));

    EXPECT_TRUE(os::tryLockFile(first.get(), shared));
    EXPECT_TRUE(os::tryLockFile(second.get(), shared));
    EXPECT_TRUE(os::unlockFile(first.get()));
    // The second reader still holds its share.
    EXPECT_FALSE(os::tryLockFile(writer.get(), exclusive));
    EXPECT_TRUE(os::unlockFile(second.get()));
    EXPECT_TRUE(os::tryLockFile(writer.get(), exclusive));
}

TEST(FolderListing, MatchesWildcardsIgnoringCase) {
    for (const char* name : {"smoke_1.tuv", "Smoke_22.TUV", "smoke_1.vdb", "[a]é_3.tuv"})
        test::writeFile(test::scratchPath("listed/") + name, "");

    EXPECT_EQ(list("listed/smoke_*.tuv"), (Names{"smoke_1.tuv", "Smoke_22.TUV"}));
    // The question mark stands for exactly one character, which leaves out Smoke_22.
    EXPECT_EQ(list("listed\\SMOKE_?.*"), (Names{"smoke_1.tuv", "smoke_1.vdb"}));
    // Brackets are plain characters here, not a set as in a shell pattern.
    EXPECT_EQ(list("listed/[a]é_*.tuv"), Names{"[a]é_3.tuv"});
    EXPECT_EQ(list("listed/smoke_1.tuv"), Names{"smoke_1.tuv"});
    // The four files and the entries "." and "..".
    EXPECT_EQ(list("listed/*").size(), 6u);
    EXPECT_EQ(list("listed/fire*"), Names{});
    EXPECT_EQ(list("nowhere/*"), Names{});
}

TEST(Environment, HoldsUtf8AndRefusesWhatDoesNotFit) {
    // Three Cyrillic letters take two bytes each in UTF-8, so 7 bytes just hold them with the
    // zero, and 6 must be refused.
    char value[7];
    ASSERT_TRUE(os::setEnvironment("ZORVANE_PROBE", "дим"));
    ASSERT_TRUE(os::getEnvironment("ZORVANE_PROBE", value));
    EXPECT_STREQ(value, "дим");
    EXPECT_FALSE(os::getEnvironment("ZORVANE_PROBE", std::span(value).first(6)));
    ASSERT_TRUE(os::setEnvironment("ZORVANE_PROBE", nullptr));
    EXPECT_FALSE(os::getEnvironment("ZORVANE_PROBE", value));
}

TEST(Environment, TheSystemDriveHasAFallback) {
    char drive[512], fallback[512];
    os::getSystemDrive(drive);
    EXPECT_EQ(drive + std::string("/"), test::scratchPath(""));

    os::setEnvironment("SystemDrive", nullptr);
    os::setEnvironment("XDG_STATE_HOME", "/state");
    os::getSystemDrive(fallback);
    EXPECT_STREQ(fallback, os::pathSeparator == '/' ? "/state" : "C:");

    // Most systems set neither: the state folder is made in the home folder, or else it is the current one.
    char home[512];
    const bool hasHome = os::getEnvironment("HOME", home);
    const std::string scratchHome = test::scratchPath("home");
    // The folder may be left over from an earlier run.
    ASSERT_TRUE(os::makeFolder(scratchHome.c_str()) || os::pathExists(scratchHome.c_str()));
    os::setEnvironment("XDG_STATE_HOME", nullptr);
    os::setEnvironment("HOME", scratchHome.c_str());
    os::getSystemDrive(fallback);
    EXPECT_STREQ(fallback, os::pathSeparator == '/' ? (scratchHome + "/.local/state").c_str() : "C:");
    os::setEnvironment("HOME", nullptr);
    os::getSystemDrive(fallback);
    EXPECT_STREQ(fallback, os::pathSeparator == '/' ? "." : "C:");

    // A null value removes the variable, which is right if there was none at the start.
    os::setEnvironment("HOME", hasHome ? home : nullptr);
    os::setEnvironment("SystemDrive", drive);
}

TEST(Module, IsFoundOnlyWhileLoaded) {
    const std::string name = std::string("probe_module.") + os::moduleSuffix;
    // The module must be found by its bare name however it was loaded. The second round also
    // proves that freeModule unloaded it, since the search must fail again first.
    for (const std::string& path : {name, test::programPath(name)}) {
        EXPECT_EQ(os::findLoadedModule(name.c_str()), nullptr);
        const os::ModuleHandle module = os::loadModule(path.c_str());
        ASSERT_NE(module, nullptr);
        EXPECT_EQ(os::findLoadedModule(name.c_str()), module);
        EXPECT_EQ(os::findFunction<int(int)>(module, "probeTwice")(21), 42);
        EXPECT_EQ(os::findSymbol(module, "absent"), nullptr);
        os::freeModule(module);
    }
    EXPECT_EQ(os::loadModule("absent"), nullptr);
    // dlopen can take an empty name for the main program, so loadModule must catch it.
    EXPECT_EQ(os::loadModule(""), nullptr);
    // A null handle can make dlsym search the whole process, where malloc would be found.
    EXPECT_EQ(os::findSymbol(nullptr, "malloc"), nullptr);
}

} // namespace

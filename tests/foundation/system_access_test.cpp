/*
 * Checks folder listing, file times, tick conversion and library loading against real files, a
 * real clock and a real module. The two file tests write their input under scratch paths first and
 * then compare what the library reports with it. The timer and library tests also cover the
 * answers given for unusable arguments.
 */
#include "foundation/ruxutils/dynamic_library.h"
#include "foundation/ruxutils/files.h"
#include "foundation/ruxutils/hi_res_timer.h"
#include "tests/support/folders.h"

#include <gtest/gtest.h>

#include <ctime>
#include <set>

using namespace RuxUtils;

namespace {

TEST(Files, ListsMatchesUnderTheFolderOfThePattern) {
    const std::string folder = test::scratchPath("listing") + "/";
    // The name with two leading dots is missing from the expected set, while the one with a single
    // dot is in it.
    for (const char* name : {"a.tuv", "d\xC3\xBCne.txt", ".hidden", "..skipped"})
        test::writeFile(folder + name, "");
    StringList list;
    ASSERT_TRUE(findFiles(&list, (folder + "*").c_str()));
    EXPECT_EQ(std::set<std::string>(list.begin(), list.end()),
              (std::set{folder + "a.tuv", folder + "d\xC3\xBCne.txt", folder + ".hidden"}));

    ASSERT_TRUE(findFiles(&list, (folder + "*.tuv").c_str()));
    // A search without matches returns false and keeps the previous list, which the next two
    // expectations read.
    EXPECT_FALSE(findFiles(&list, (folder + "*.vdb").c_str()));
    EXPECT_EQ(list.get(0), folder + "a.tuv");
    EXPECT_EQ(list.get(1), nullptr);
}

TEST(Files, OnlyAnExistingFileHasAModificationTime) {
    const std::string path = test::scratchPath("stamped");
    EXPECT_EQ(getFileModificationTime(path.c_str()), 0);
    EXPECT_EQ(getFileModificationTime(nullptr), 0);
    test::writeFile(path, "abc");
    EXPECT_NEAR(double(getFileModificationTime(path.c_str())), double(std::time(nullptr)), 600);
}

TEST(HiResTimer, ConvertsLongTimesWithoutOverflow) {
    constexpr int64_t day = 86400;
    // Multiplying 864,000,000,003 ticks by a billion first would exceed 64 bits. The three odd
    // ticks are 300 ns.
    EXPECT_EQ(ticksToTime(day * 10'000'000 + 3, 10'000'000, TimeUnit::nanoseconds),
              day * 1'000'000'000 + 300);
    EXPECT_EQ(ticksToTime(5, 3, TimeUnit::microseconds), 1'666'666);
    EXPECT_EQ(ticksToTime(5, 0, TimeUnit::milliseconds), 0);

    const HiResTimer timer;
    os::sleep(20);
    EXPECT_GE(timer.elapsed(TimeUnit::milliseconds), 10);
    EXPECT_EQ(timer.elapsed(TimeUnit(4)), 0);
}

TEST(DynamicLibrary, HoldsOneLibraryAtATime) {
    const std::string path = test::programPath("ruxo2019.") + os::moduleSuffix;
    DynamicLibrary library;
    EXPECT_FALSE(library.load("no_such_library"));
    ASSERT_TRUE(library.load(path.c_str()));
    // The refused second load leaves the first library in place, so its function is still found.
    EXPECT_FALSE(library.load(path.c_str()));
    EXPECT_NE(library.getProc("ruxmalloc"), nullptr);
    library.free();
    EXPECT_EQ(library.getProc("ruxmalloc"), nullptr);
}

} // namespace

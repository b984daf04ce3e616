/*
 * Checks how frame numbers are written into and read out of file names, and how a folder search
 * picks a file for a requested frame. The tests of names work on text alone, while most tests of
 * the search first fill a new scratch folder with empty files. A search takes the wanted frame,
 * lists the files that fit a pattern and then answers with a path and a frame, which have to
 * belong together.
 */
#include "foundation/zorutils/enum_files.h"
#include "tests/support/folders.h"
#include "tests/support/heap_faults.h"

#include <vector>

using namespace ZorvaneEnum;

namespace {

/// Makes a fresh folder with the given empty files, and returns it with a closing separator.
std::string folderWith(const std::vector<std::string>& names) {
    // The counter gives each call a folder of its own, so a search can't meet the files of an
    // earlier call. The '#' in the folder's name is a token character, so searches also show that
    // the folder part of a pattern is taken literally.
    static int foldersMade = 0;
    const std::string folder = test::scratchPath("run#" + std::to_string(++foldersMade)) + "/";
    for (const std::string& name : names) test::writeFile(folder + name, "");
    return folder;
}

TEST(FrameFileName, ReplacesEachKindOfTokenInTheFileNameOnly) {
    // Each case is pattern, frame and expected name. The sign uses up one place of the width, so
    // -3 in four places is -003. Widths stop at 12 places, however many are asked for. "%u" wraps:
    // 2^32 - 3 is 4294967293. Unfinished tokens stay as they are, INT_MIN leaves nothing in place
    // of its tokens, and a null pattern gives an empty name.
    const std::tuple<const char*, int, const char*> cases[] = {
        {"C:\\run#1\\s_####.tuv", 42, "C:\\run#1\\s_0042.tuv"},
        {"%d/####", -3, "%d/-003"},
        {"##_%I", 12345, "12345_12345"},
        {"%04d|%4d", -7, "-007|  -7"},
        {"%u", -3, "4294967293"},
        {"<frame05>|<frame>|<frame3>", 7, "00007|7|  7"},
        {"###############|%099999999999d", 7, "000000000007|000000000007"},
        {"%%d %%%d %s <frame <fram> %4", 7, "%%d %%7 %s <frame <fram> %4"},
        {"a##b%u", INT_MIN, "ab"},
        {"s_##.tuv", noFrameNumber, "s_fifteen-letters.tuv"},
        {nullptr, 1, ""}};
    // The third argument stands in for the number when the frame is noFrameNumber, cut to its
    // first 15 characters.
    for (const auto& [pattern, frame, expected] : cases)
        EXPECT_STREQ(makeFrameFileName(pattern, frame, "fifteen-letters-only").ptr(), expected);

    for (const char* pattern : {"#", "a/%4i", "<frame>"}) EXPECT_TRUE(hasFrameToken(pattern)) << pattern;
    // Digits and '#' in the folder don't count as tokens, and neither does a doubled percent sign
    // or an unclosed "<frame".
    for (const char* pattern : {"C:\\run#1\\s.tuv", "%%d", "<frame", ""})
        EXPECT_FALSE(hasFrameToken(pattern)) << pattern;
}

TEST(FrameFileName, ReadsTheLastNumberBeforeTheExtension) {
    // Digits in the folder or the extension are not read, and a name without an extension has no
    // number. Letters may follow the number, as in "v2x", which gives 2. A number too large for an
    // int counts as none.
    const std::pair<const char*, int> cases[] = {{"c/s_0042.tuv", 42},
                                                 {"s_-5.tuv", -5},
                                                 {"s_0042_v2x.f3d", 2},
                                                 {"7.tuv", 7},
                                                 {"c1\\s.f3d", noFrameNumber},
                                                 {"c1.d\\s2", noFrameNumber},
                                                 {"s_99999999999.tuv", noFrameNumber}};
    for (const auto& [name, frame] : cases) EXPECT_EQ(getFrameNumber(name), frame) << name;
    // The extension is what follows the last dot, in lower case and without the dot.
    EXPECT_EQ(getFileExtension("C:\\Cache\\Smoke.1.TUV"), "tuv");
    EXPECT_EQ(getFileExtension("smoke"), "");
}

TEST(FrameFileName, MatchesTheLiteralTextBeforeTheNumber) {
    // Folders are not compared. Literal text is matched first, so in "s--005" one dash belongs to
    // the pattern and the other is the sign. For "2*1" the star takes "0025" out of "200251".
    // Several stars must agree on the number. The long run of zeros ends in a letter, so a matcher
    // that tried each way of sharing the zeros among the stars would practically never finish.
    const std::tuple<const char*, const char*, int> cases[] = {
        {"C:\\a\\s_0042.tuv", "D:/b/s_*.tuv", 42},
        {"s_0042.tuv", "f_*.tuv", noFrameNumber},
        {"s-0005.tuv", "s-*.tuv", 5},
        {"s--005.tuv", "s-*.tuv", -5},
        {"200251.tuv", "2*1.tuv", 25},
        {"s_  -7.tuv", "s_*.tuv", -7},
        {"s_0012_12.tuv", "s_*_*.tuv", 12},
        {"s_0012_13.tuv", "s_*_*.tuv", noFrameNumber},
        {"s_x1.tuv", "s_*.tuv", noFrameNumber},
        {"s_1.tuv", "s_1.tuv", noFrameNumber},
        {"s_1", "s_*", noFrameNumber},
        {"s_0000000.tuv", "s_**0*.tuv", 0},
        {"s_00000000000000000000000000000000000000000000000000000x.tuv", "s_********************.tuv",
         noFrameNumber}};
    for (const auto& [name, pattern, frame] : cases)
        EXPECT_EQ(matchFrameNumber(name, pattern), frame) << name;
}

TEST(EnumFiles, FindsTheNearestFrameOnDisk) {
    // The first three names of each list are frames -3, 8 and 12 in that order, since the requests
    // refer to them by index. The unfilled s_9.vdb must lose to s_0008.vdb even when frame 9 is
    // requested.
    const std::pair<std::string, std::vector<std::string>> sequences[] = {
        {"s_####.vdb", {"s_-003.vdb", "s_0008.vdb", "s_0012.vdb", "s_9.vdb", "s_copy.vdb"}},
        {"s-####.vdb", {"s--003.vdb", "s-0008.vdb", "s-0012.vdb"}},
        {"sim2<frame04>.vdb", {"sim2-003.vdb", "sim20008.vdb", "sim20012.vdb"}},
        {"s_%4d.vdb", {"s_  -3.vdb", "s_   8.vdb", "s_  12.vdb"}},
        // Only the simulator's own caches are also found without their fill.
        {"s_####.tuv", {"s_-3.tuv", "s_8.tuv", "s_12.tuv"}},
        {"s-####_v2.tuv", {"s--3_v2.tuv", "s-8_v2.tuv", "s-12_v2.tuv"}}};
    // Requested frame, expected frame, index of the file. Frame 11 is 1 away from 12 but 3 away
    // from 8. The distance from INT_MAX - 1 to -3 doesn't fit in an int, so it must not wrap and
    // look small.
    const std::array<int, 3> requests[] = {{-100, -3, 0}, {9, 8, 1}, {11, 12, 2}, {INT_MAX - 1, 12, 2}};
    for (const auto& [pattern, names] : sequences) {
        const std::string folder = folderWith(names);
        for (const auto [requested, frame, file] : requests) {
            EnumFiles search(requested, FrameMatch::nearest);
            EXPECT_TRUE(search.enumerate((folder + pattern).c_str(), ListMode::allFrames));
            EXPECT_EQ(search.bestPath().ptr(), folder + names[file]);
            EXPECT_EQ(search.bestFrame(), frame);
        }
    }
}

TEST(EnumFiles, TellsAnEmptyListingFromAFruitlessOne) {
    const std::string folder =
        folderWith({"s_08.tuv", "s_9.tuv", "u_1.vdb", "u_2.vdb", "one_3.vdb", "still.tuv"});
    // The boolean tells whether the listing met files at all, so true with an empty name means
    // that files were there but none was chosen. A lone one_3.vdb is accepted despite its missing
    // fill, while u_1.vdb and u_2.vdb are not.
    const std::tuple<const char*, ListMode, int, bool, std::string> cases[] = {
        {"s_##.tuv", ListMode::requestedFrame, 8, true, "s_08.tuv"},
        {"s_##.tuv", ListMode::requestedFrame, 9, true, ""},
        {"u_##.vdb", ListMode::allFrames, 1, true, ""},
        {"one_##.vdb", ListMode::allFrames, 1, true, "one_3.vdb"},
        {"none_##.tuv", ListMode::allFrames, 1, false, ""},
        {"still.tuv", ListMode::allFrames, 1, true, "still.tuv"},
        {"gone.tuv", ListMode::requestedFrame, 1, false, ""}};
    for (const auto& [pattern, mode, frame, result, name] : cases) {
        EnumFiles search(frame, mode == ListMode::allFrames ? FrameMatch::nearest : FrameMatch::exact);
        EXPECT_EQ(search.enumerate((folder + pattern).c_str(), mode), result) << pattern;
        EXPECT_EQ(search.bestPath().ptr(), name.empty() ? "" : folder + name);
    }
}

TEST(EnumFiles, KeepsTheEarlierOfTwoEquallyNearFiles) {
    // Both files are 2 frames from 10, so only a strictly smaller distance may replace the file
    // already held.
    EnumFiles search(10, FrameMatch::nearest);
    search.onFile(12, "first");
    search.onFile(8, "second");
    EXPECT_EQ(search.bestPath(), "first");
}

TEST(EnumFiles, NeverPairsAFrameWithAnotherFileWhenMemoryRunsOut) {
    // The numbers have no fill, so the expected name can be rebuilt from the frame with
    // std::to_string.
    const std::string folder = folderWith({"s_8.tuv", "s_12.tuv", "s_.tuv"});
    test::failEachAllocation([&](const test::HeapFault&) {
        EnumFiles search(11, FrameMatch::nearest);
        search.enumerate((folder + "s_#.tuv").c_str(), ListMode::allFrames);
        // An empty path is an acceptable result of a failed allocation; a path that belongs to
        // another frame is not.
        if (search.bestPath().empty()) return;
        EXPECT_EQ(search.bestPath().ptr(), folder + "s_" + std::to_string(search.bestFrame()) + ".tuv");
    });
}

} // namespace

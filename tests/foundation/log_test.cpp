/*
 * Checks where log messages end up: in the file whose path is set, in the debugger for lines that
 * start with '#', or nowhere. The path is state shared by the whole process, so tests set it or
 * capture the log before they write.
 */
#include "foundation/ruxutils/debug_print.h"
#include "foundation/zorutils/temp_folder.h"
#include "tests/support/debug_capture.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <thread>
#include <vector>

namespace {

TEST(Log, AppendsTextsAsTheyAreToTheFileInTheProductFolder) {
    // Must come before getTempFolder, so that the folder lies in the scratch area.
    test::useScratchAsSystemDrive();
    ZORUtils::ZorString folder;
    const std::string path = (getTempFolder(folder) + "d\xC3\xBCne.log").ptr();
    logMessage("nowhere\n");
    setLogFilePath(path.c_str());
    logMessage("[INFO] %d", 1);
    // Setting the same path again keeps the text already written.
    setLogFilePath(path.c_str());
    logMessage(" and %s\n", "more");
    EXPECT_EQ(test::readTextFile(test::scratchPath("Zorvane/d\xC3\xBCne.log")), "[INFO] 1 and more\n");

    // Returns the path set until now, and discard empties that file.
    EXPECT_EQ(setLogFilePath(nullptr, OldLogLines::discard), path);
    EXPECT_EQ(test::readFile(path), "");
    // Paths are cut to 511 characters.
    EXPECT_EQ(setLogFilePath(std::string(600, 'x').c_str()), std::string(511, 'x'));
    setLogFilePath("");
}

TEST(Log, TraceLinesReachTheDebuggerToo) {
    const test::DebugCapture debugger;
    logMessage("#early\n");
    const test::LogCapture log;
    const std::string longText(5000, 'x');
    logMessage("plain\n");
    logMessage("#%s", longText.c_str());
    RuxUtils::debugPrint("!%s", longText.c_str());
    EXPECT_EQ(log.text(), "plain\n#" + longText);
    // The debugger gets at most 1023 characters of a log message and 4095 of a debugPrint,
    // including the first, while the file gets the whole text.
    EXPECT_EQ(debugger.text(), "#early\n#" + std::string(1022, 'x') + "!" + std::string(4094, 'x'));
}

TEST(Log, LinesOfManyThreadsStayWhole) {
    constexpr int linesEach = 40;
    const test::LogCapture log;
    std::map<std::string, int> expected;
    std::vector<std::thread> threads;
    for (char letter = 'a'; letter < 'i'; ++letter) {
        // Longer than a file's buffer, so that a line takes several writes.
        const std::string line(10000, letter);
        expected[line] = linesEach;
        threads.emplace_back([line] {
            for (int i = 0; i < linesEach; ++i) logMessage("%s\n", line.c_str());
        });
    }
    for (std::thread& thread : threads) thread.join();

    std::map<std::string, int> found;
    std::istringstream lines(log.text());
    // A broken or mixed line would appear as a key of its own.
    for (std::string line; std::getline(lines, line);) ++found[line];
    EXPECT_TRUE(found == expected);
}

} // namespace

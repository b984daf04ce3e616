// Pipes, and files that the system refuses to a user, which the Windows shell cannot make.
#include "tests/standin/preview_run.h"
#include "tests/support/staged_render.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

using namespace test;

namespace {

TEST(Preview, RefusesAPipeThatWouldKeepItWaiting) {
    const std::string pipe = scratchPath("pipe.tuv");
    std::remove(pipe.c_str());
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // Without a writer, opening the pipe would not return.
    expectPreviewRefuses(inQuotes(pipe), ("cannot read " + pipe + ": it is not a regular file\n").c_str());
    // Nor when it is the nearest frame on disk, which stands in for a missing one.
    const std::string frame3 = scratchPath("pipe_3.tuv");
    std::remove(frame3.c_str());
    ASSERT_EQ(mkfifo(frame3.c_str(), 0600), 0);
    expectPreviewRefuses(inQuotes(scratchPath("pipe_#.tuv")) + " --set loadnearest=1",
                         ("cannot read " + frame3 + ": it is not a regular file\n").c_str());
}

/// Runs the preview as a user whom the system refuses what it refuses the owner: root keeps its uid, but
/// loses its right to read and search past the permissions. Empty when that cannot be done here.
std::optional<std::string> refusingRunner() {
    if (geteuid() != 0) return "";
    const std::string drop = "setpriv --inh-caps=-dac_override,-dac_read_search "
                             "--bounding-set=-dac_override,-dac_read_search ";
    if (std::system((drop + "true 2>/dev/null").c_str()) != 0) return std::nullopt;
    return drop;
}

TEST(Preview, GivesTheSystemsReasonForAFileThatItCannotOpen) {
    const std::optional<std::string> runner = refusingRunner();
    if (!runner) GTEST_SKIP() << "Root cannot give up its rights to files here.";
    const std::string closed = scratchPath("closed.tuv"), shut = scratchPath("shut"),
                      inShut = shut + "/smoke.tuv";
    std::filesystem::create_directories(shut);
    standin::TuvoFrame frame = burningCube();
    frame.write(closed);
    frame.write(inShut);
    chmod(closed.c_str(), 0);
    chmod(shut.c_str(), 0);
    const std::string errors = scratchPath("refused.txt"), png = scratchPath("refused.png");
    for (const std::string& path : {closed, inShut}) {
        SCOPED_TRACE(path);
        const std::string command = *runner + inQuotes(programPath(PREVIEW_PROGRAM)) + " " + inQuotes(path) +
                                    " --size 8x6 --out " + inQuotes(png) + " >/dev/null 2>" +
                                    inQuotes(errors);
        EXPECT_NE(std::system(command.c_str()), 0);
        EXPECT_EQ(readTextFile(errors), "preview: cannot read " + path + ": Permission denied\n");
        EXPECT_FALSE(std::filesystem::exists(png));
    }
    chmod(shut.c_str(), 0700);
}

} // namespace

#include "tests/standin/preview_run.h"

#include "tests/support/staged_render.h"

#include <filesystem>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

namespace test {

Picture::Picture(const std::string& path) {
    stbi_uc* bytes = stbi_load(path.c_str(), &width, &height, nullptr, sizeof(Rgba));
    pixels.resize(bytes ? static_cast<size_t>(width * height) : 0);
    if (bytes) std::memcpy(pixels.data(), bytes, pixels.size() * sizeof(Rgba));
    stbi_image_free(bytes);
}

std::string previewLogPath() {
    return scratchPath("out.log");
}

Outcome runPreview(const std::string& arguments, const std::string& limits) {
    const std::string png = scratchPath("out.png");
    return runPreviewIn(".", "--size 24x18 --out " + inQuotes(png) + " " + arguments, png, limits);
}

Outcome runPreviewIn(const std::string& folder, const std::string& arguments, const std::string& png,
                     const std::string& limits) {
    const std::string output = scratchPath("output.txt"), errors = scratchPath("errors.txt"),
                      log = std::filesystem::path(png).replace_extension(".log").string();
    // Whatever an earlier run left would pass for what this one printed.
    for (const std::string& path : {png, log, output, errors}) std::remove(path.c_str());
    // "cd ." keeps the program's quotes, which the Windows shell strips from a command that begins with one.
    const std::string command = "cd . && " + (limits.empty() ? "" : limits + " && ") +
                                inQuotes(programPath(PREVIEW_PROGRAM)) + " " + arguments + " >" +
                                inQuotes(output) + " 2>" + inQuotes(errors);
    // The program starts in this process's folder. The Windows shell's "cd" would not change the drive.
    const std::filesystem::path started = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    const bool succeeded = std::system(command.c_str()) == 0;
    std::filesystem::current_path(started);
    // The shell makes both files before it starts the preview: without either, the preview never ran.
    std::string unmade;
    for (const std::string& path : {output, errors})
        if (!std::filesystem::exists(path)) unmade += (unmade.empty() ? "" : " or ") + path;
    if (!unmade.empty())
        ADD_FAILURE() << "The preview never ran: its shell did not make " << unmade << ". " << command;
    return {succeeded, readTextFile(output), readTextFile(errors), Picture(png), readTextFile(log)};
}

void expectPreviewRefuses(const std::string& arguments, const char* complaint) {
    SCOPED_TRACE(arguments);
    const Outcome outcome = runPreview(arguments);
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_TRUE(outcome.errors.starts_with("preview: ")) << outcome.errors;
    EXPECT_EQ(timesFound(outcome.errors, complaint), 1) << outcome.errors;
    EXPECT_EQ(timesFound(outcome.errors, "\n"), 1) << outcome.errors;
    EXPECT_TRUE(outcome.picture.pixels.empty());
}

} // namespace test

#include "tests/standin/preview_run.h"

#include "tests/support/staged_render.h"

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

Outcome runPreviewWithoutOut(const std::string& arguments, const std::string& picture) {
    const std::string output = scratchPath("output.txt"), errors = scratchPath("errors.txt");
    std::remove(picture.c_str());
    // The Windows shell strips the quotes from a command that begins with one.
    const std::string command = "cd . && " + inQuotes(programPath(PREVIEW_PROGRAM)) + " --size 24x18 " +
                                arguments + " >" + inQuotes(output) + " 2>" + inQuotes(errors);
    const bool succeeded = std::system(command.c_str()) == 0;
    return {succeeded, readTextFile(output), readTextFile(errors), Picture(picture)};
}

Outcome runPreview(const std::string& arguments) {
    const std::string png = scratchPath("out.png");
    return runPreviewWithoutOut("--out " + inQuotes(png) + " " + arguments, png);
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

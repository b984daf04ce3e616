#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Runs the preview program, as a user does.
namespace test {

struct Picture {
    using Rgba = std::array<uint8_t, 4>;

    /// Empty when there is no such file.
    explicit Picture(const std::string& path);
    Rgba at(int x, int y) const { return pixels.at(static_cast<size_t>(y * width + x)); }
    Rgba middle() const { return at(width / 2, height / 2); }

    int width = 0, height = 0;
    std::vector<Rgba> pixels;
};

struct Outcome {
    bool succeeded;
    std::string output, errors;
    Picture picture;
    /// What the library logged, as the preview keeps it beside the picture; empty when it kept none.
    std::string log;
};

inline std::string inQuotes(const std::string& path) {
    return '"' + path + '"';
}

/// Where `runPreview` has the picture's log kept.
std::string previewLogPath();

/// Renders 24 x 18 pixels to a scratch file, unless the arguments say otherwise. `limits` are shell commands
/// that run first in the preview's shell, such as "ulimit -v 1000000".
Outcome runPreview(const std::string& arguments, const std::string& limits = "");

/// Runs the preview in `folder` with the arguments alone, and reads the picture at `png` and its log.
Outcome runPreviewIn(const std::string& folder, const std::string& arguments, const std::string& png,
                     const std::string& limits = "");

/// The preview must fail, with one line that holds `complaint`, and leave no picture.
void expectPreviewRefuses(const std::string& arguments, const char* complaint);

} // namespace test

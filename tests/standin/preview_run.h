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
};

inline std::string inQuotes(const std::string& path) {
    return '"' + path + '"';
}

/// Renders 24 x 18 pixels to a scratch file, unless the arguments say otherwise.
Outcome runPreview(const std::string& arguments);
/// Renders 24 x 18 pixels to where the preview puts them without --out, which is `picture`.
Outcome runPreviewWithoutOut(const std::string& arguments, const std::string& picture);

/// The preview must fail, with one line that holds `complaint`, and leave no picture.
void expectPreviewRefuses(const std::string& arguments, const char* complaint);

} // namespace test

#include "standin/preview/png_file.h"

#include "standin/simulator/whole_file.h"

#include <cerrno>
#include <cstring>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

namespace standin {
namespace {

using Rgba = std::array<uint8_t, 4>;

/// Leaves the darker half as it is, and brings all the rest below 1.
float rollOff(float light) {
    constexpr float knee = 0.5f;
    return light <= knee ? light : 1.0f - (1.0f - knee) * std::exp((knee - light) / (1.0f - knee));
}

float toSrgb(float linear) {
    return linear <= 0.0031308f ? 12.92f * linear : 1.055f * std::pow(linear, 1.0f / 2.4f) - 0.055f;
}

uint8_t toByte(float level) {
    return static_cast<uint8_t>(clampOrLow(level, 0.0f, 1.0f) * 255.0f + 0.5f);
}

Rgba encode(const Pixel& pixel, bool opaque) {
    // The file's colours are not premultiplied, so fire that hides nothing needs some coverage to show.
    const float alpha =
        opaque ? 1.0f : std::min(std::max(pixel.alpha.maxComponent(), pixel.color.maxComponent()), 1.0f);
    if (!(alpha > 0.0f)) return {};
    const auto level = [&](float light) { return toByte(toSrgb(rollOff(light / alpha))); };
    return {level(pixel.color.r), level(pixel.color.g), level(pixel.color.b), toByte(alpha)};
}

void append(void* bytes, void* data, int size) {
    static_cast<std::string*>(bytes)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

} // namespace

void writePng(const std::string& path, const Image& image, bool opaque) {
    std::vector<Rgba> pixels;
    for (const Pixel& pixel : image.pixels) pixels.push_back(encode(pixel, opaque));
    std::string bytes;
    if (!stbi_write_png_to_func(append, &bytes, image.width, image.height, sizeof(Rgba), pixels.data(), 0))
        throw std::bad_alloc();
    writeWholeFile(path, bytes);
}

void checkWritable(const std::string& path) {
    const bool isThere = os::pathExists(path.c_str());
    // Appending nothing leaves a file as it was.
    std::FILE* file = os::openFile(path.c_str(), "ab");
    if (!file) throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
    std::fclose(file);
    if (!isThere) std::remove(path.c_str());
}

} // namespace standin

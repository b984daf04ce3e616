#pragma once

#include "foundation/zorutils/vocabulary.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace standin {

/// The file format of the test import libraries: named dense grids of one resolution.
struct PlainGridFile {
    Vec3i resolution{1};
    /// From the simulator object's space to cell coordinates.
    Transform transform = Transform::identity();
    std::optional<double> frameTime{};
    /// Has the import report that it had to lower the resolution.
    bool downsampled = false;
    /// Each has a value for every cell, x fastest.
    std::map<std::string, std::vector<float>> grids{};

    /// The bytes of the file.
    std::string encode() const;
    /// Nothing for bytes that `encode` did not make.
    static std::optional<PlainGridFile> decode(std::string_view bytes);
};

} // namespace standin

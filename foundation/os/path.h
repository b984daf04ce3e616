#pragma once

#include <string_view>

// On every system both "/" and "\" separate the folders of a path.

namespace os {

/// The path up to and including its last separator; empty when it has none.
constexpr std::string_view folderOf(std::string_view path) {
    const size_t separator = path.find_last_of("/\\");
    return path.substr(0, separator == path.npos ? 0 : separator + 1);
}

/// The path after its last separator. It is terminated if the path is.
constexpr std::string_view fileNameOf(std::string_view path) {
    return path.substr(folderOf(path).size());
}

} // namespace os

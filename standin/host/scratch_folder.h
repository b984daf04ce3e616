#pragma once

#include <filesystem>
#include <random>
#include <string>

namespace standin {

/// A new, empty folder among the system's temporary files. It goes with this object.
struct ScratchFolder {
    ScratchFolder() {
        std::random_device random;
        do path = std::filesystem::temp_directory_path() / ("zorvane-" + std::to_string(random()));
        while (!std::filesystem::create_directory(path));
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }

    std::filesystem::path path;
};

} // namespace standin

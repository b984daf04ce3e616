#pragma once

#include "foundation/os/file.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace standin {

/// Replaces the file at a UTF-8 path. Throws `std::runtime_error`, with the system's reason, when that fails.
inline void writeWholeFile(const std::string& path, std::string_view bytes) {
    std::FILE* file = os::openFile(path.c_str(), "wb");
    const bool written = file && std::fwrite(bytes.data(), bytes.size(), 1, file) == 1;
    if (!file || std::fclose(file) != 0 || !written)
        throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
}

} // namespace standin

/*
 * Turns names into paths below the data, program and scratch folders, and reads or writes whole
 * files in binary mode.
 */
#include "tests/support/folders.h"

#include "standin/host/scratch_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace test {
namespace {

namespace fs = std::filesystem;

fs::path fromUtf8(const std::string& text) {
    // A path made from char8_t is read as UTF-8 on every system, where plain char would follow the
    // code page on Windows.
    return std::u8string(text.begin(), text.end());
}

std::string scratchFolder() {
    // Made on the first call and shared by all later ones until the program exits.
    static const standin::ScratchFolder folder;
    return folder.path.generic_string();
}

} // namespace

std::string dataPath(std::string_view name) {
    return DATA_FOLDER "/" + std::string(name);
}

std::string programPath(std::string_view name) {
    return PROGRAM_FOLDER "/" + std::string(name);
}

std::string scratchPath(std::string_view name) {
    return scratchFolder() + "/" + std::string(name);
}

void useScratchAsSystemDrive() {
    // The environment keeps this very string.
    static std::string setting = "SystemDrive=" + scratchFolder();
    putenv(setting.data());
}

std::string readFile(const std::string& path) {
    std::ostringstream bytes;
    // If the file does not open, nothing is inserted and the result stays empty.
    bytes << std::ifstream(fromUtf8(path), std::ios::binary).rdbuf();
    return bytes.str();
}

void writeFile(const std::string& path, std::string_view bytes) {
    fs::create_directories(fromUtf8(path).parent_path());
    std::ofstream(fromUtf8(path), std::ios::binary) << bytes;
}

} // namespace test

#pragma once

#include <string>
#include <string_view>

namespace test {

/// The path of `name` under tests/data.
std::string dataPath(std::string_view name);

/// The path of `name` in the folder that holds the built programs and libraries.
std::string programPath(std::string_view name);

/// The path of `name` in an empty folder that belongs to this process and goes with it.
std::string scratchPath(std::string_view name);

/// Points "SystemDrive" at the scratch folder, so that the log is written there.
void useScratchAsSystemDrive();

/// The file's bytes; empty when it cannot be read.
std::string readFile(const std::string& path);

/// Replaces the file, and makes its folders when they are missing.
void writeFile(const std::string& path, std::string_view bytes);

} // namespace test

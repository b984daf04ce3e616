#pragma once

#include <optional>
#include <string>

// What the preview can tell of a cache file without the import libraries.

namespace standin {

/// A line for the user when the file at `path` is not one that any reader could open: there is none, it is a
/// folder, it is not a regular file (a pipe would keep the reader waiting), the system refuses it (with its
/// reason, such as "Permission denied"), or it is empty.
std::optional<std::string> findFileFault(const std::string& path);

/// Whether a file is there that is not a folder and not a regular file. Such a file is refused before it is
/// read: a pipe would keep the reader waiting for a writer.
bool isIrregularFile(const std::string& path);

/// For a Tuvo file: a line for the user when its footer gives a version whose layout the reader does not
/// know.
std::optional<std::string> findUnknownTuvVersion(const std::string& path);

} // namespace standin

#pragma once

#include "foundation/os/file.h"
#include "foundation/os/path.h"
#include "foundation/ruxutils/grow_table.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>

// Paths are UTF-8, with "/" or "\" between their folders.

namespace RuxUtils {

using os::fileNameOf;
using os::folderOf;

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
/// An open file that is closed with its owner.
using FileHandle = std::unique_ptr<FILE, FileCloser>;

/// `fopen`: null, with `errno` set, on failure.
FILE* fopenUtf8(const char* path, const char* mode);

using FileStat = os::FileStatus;

/// Returns 0, or an error number with `*out` left as it was.
int32_t statFileUtf8(FileStat* out, const char* path);

/// Seconds since 1970; 0 for a null or empty path and for a file that cannot be examined.
int64_t getFileModificationTime(const char* path);

/// A list of texts that it owns.
class StringList {
public:
    StringList() = default;
    StringList(StringList&&) = default;
    ~StringList() { clear(); }

    int count() const { return items.count(); }
    /// Null for an index outside the list.
    const char* get(int index) const { return index >= 0 && index < count() ? items[index] : nullptr; }
    const char* const* begin() const { return items.begin(); }
    const char* const* end() const { return items.end(); }

    /// Adds the two pieces as one text. False, with the list unchanged, when memory runs out.
    bool appendJoined(std::string_view head, std::string_view tail);
    void clear();

private:
    static constexpr int growthStep = 100;
    GrowTable<char*> items{growthStep};
};

/// Lists the entries that match a pattern with "*" and "?" in its file name, each as the pattern's folder
/// and the entry's name, in the system's order. "." and names that begin with ".." are left out, and so is
/// an entry for which memory runs out. False, with `*out` untouched, when nothing matches at all.
bool findFiles(StringList* out, const char* pattern);

} // namespace RuxUtils

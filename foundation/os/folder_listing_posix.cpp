/*
 * Opens the pattern's folder once, then filters its entries with fnmatch on each call of `next`.
 * The escaped name pattern stays in `text` as long as the object lives.
 */
#include "foundation/os/folder_listing.h"

#include "foundation/os/native_path_posix.h"
#include "foundation/os/path.h"

#include <dirent.h>
#include <fnmatch.h>

namespace os {

FolderListing::FolderListing(const char* pattern) {
    const std::string_view namePattern = fileNameOf(pattern);
    // Escaping can double the length, and a terminator must fit too: 1040 bytes take at most 519
    // characters. A longer pattern leaves `search` null, so nothing is listed.
    if (2 * namePattern.size() >= sizeof text) return;

    // To `fnmatch` a bracket opens a character class; here it is just part of a name.
    char* escaped = text;
    // No terminator is written, because `text` starts out zeroed.
    for (const char character : namePattern) {
        if (character == '[') *escaped++ = '\\';
        *escaped++ = character;
    }
    const std::string_view folder = folderOf(pattern);
    search = opendir(NativePath(folder.empty() ? "." : folder));
}

FolderListing::~FolderListing() {
    if (search) closedir(static_cast<DIR*>(search));
}

const char* FolderListing::next() {
    if (!search) return nullptr;
    while (const dirent* entry = readdir(static_cast<DIR*>(search)))
        if (fnmatch(text, entry->d_name, FNM_CASEFOLD) == 0) return entry->d_name;
    return nullptr;
}

} // namespace os

/*
 * Walks a Windows file search; the name found on opening waits in `text` for the first call of
 * `next`.
 */
#include "foundation/os/folder_listing.h"

#include "foundation/os/wide_text_win32.h"

#include <windows.h>

#include <utility>

namespace os {

FolderListing::FolderListing(const char* pattern) {
    WIN32_FIND_DATAW entry;
    const HANDLE handle = FindFirstFileW(WideText(pattern), &entry);
    // Failure is not null here, so `search` is set only on success, and null means there is
    // nothing to list or close.
    if (handle == INVALID_HANDLE_VALUE) return;
    search = handle;
    copyAsUtf8(entry.cFileName, text);
}

FolderListing::~FolderListing() {
    if (search) FindClose(search);
}

const char* FolderListing::next() {
    if (!search) return nullptr;
    if (!std::exchange(begun, true)) return text;
    WIN32_FIND_DATAW entry;
    return FindNextFileW(search, &entry) && copyAsUtf8(entry.cFileName, text) ? text : nullptr;
}

} // namespace os

#include "foundation/ruxutils/files.h"

#include "foundation/os/folder_listing.h"

namespace RuxUtils {

FILE* fopenUtf8(const char* path, const char* mode) {
    return os::openFile(path, mode);
}

int32_t statFileUtf8(FileStat* out, const char* path) {
    return os::statFile(path, *out);
}

int64_t getFileModificationTime(const char* path) {
    FileStat status;
    return path && *path && statFileUtf8(&status, path) == 0 ? status.modificationTime : 0;
}

bool StringList::appendJoined(std::string_view head, std::string_view tail) {
    char* item = allocBuffer<char>(head.size() + tail.size() + 1);
    if (!item || !items.append(item)) {
        heapFree(item);
        return false;
    }
    *std::copy(tail.begin(), tail.end(), std::copy(head.begin(), head.end(), item)) = 0;
    return true;
}

void StringList::clear() {
    for (char* item : items) heapFree(item);
    items.clear();
}

bool findFiles(StringList* out, const char* pattern) {
    os::FolderListing listing(pattern);
    const char* entry = listing.next();
    if (!entry) return false;
    const std::string_view folder = folderOf(pattern);
    out->clear();
    for (; entry; entry = listing.next()) {
        const std::string_view name = entry;
        if (name != "." && !name.starts_with("..")) out->appendJoined(folder, name);
    }
    return true;
}

} // namespace RuxUtils

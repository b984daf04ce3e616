#include "foundation/zorutils/temp_folder.h"

#include "foundation/os/environment.h"
#include "foundation/os/file.h"

#include <cstdio>

ZORUtils::ZorString& getTempFolder(ZORUtils::ZorString& folder) {
    char drive[1024];
    os::getSystemDrive(drive);
    char path[sizeof drive + 16];
    const int length = std::snprintf(path, sizeof path, "%s%cZorvane", drive, os::pathSeparator);
    os::makeFolder(path);
    std::snprintf(path + length, sizeof path - size_t(length), "%c", os::pathSeparator);
    folder = path;
    if (folder.view() != path) folder.truncate(0);
    return folder;
}

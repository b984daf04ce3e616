#include "foundation/zorutils/temp_folder.h"

#include "foundation/os/environment.h"
#include "foundation/os/file.h"

ZORUtils::ZorString& getTempFolder(ZORUtils::ZorString& folder) {
    char drive[1024];
    os::getSystemDrive(drive);
    folder.printf("%s%cZorvane", drive, os::pathSeparator);
    os::makeFolder(folder.ptr());
    return folder += os::pathSeparator;
}

/*
 * Reads and changes the process environment, and picks a base folder from it: SystemDrive, then an
 * absolute XDG_STATE_HOME, then .local/state under HOME, and at last the current folder.
 */
#include "foundation/os/environment.h"

#include "foundation/os/file.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace os {
namespace {

/// Adds a subfolder to the path in `folder`, and makes it when it is missing.
bool descend(std::span<char> folder, const char* name) {
    const std::span<char> room = folder.subspan(std::strlen(folder.data()));
    // snprintf returns the length it needed, so a result that reaches the size of the room means
    // the name was cut off.
    if (size_t(std::snprintf(room.data(), room.size(), "/%s", name)) >= room.size()) return false;
    // Making a folder that exists already fails, so its presence counts as success too.
    return makeFolder(folder.data()) || pathExists(folder.data());
}

} // namespace

bool getEnvironment(const char* name, std::span<char> value) {
    const char* text = std::getenv(name);
    if (!text || std::strlen(text) >= value.size()) return false;
    std::strcpy(value.data(), text);
    return true;
}

bool setEnvironment(const char* name, const char* value) {
    return (value ? setenv(name, value, 1) : unsetenv(name)) == 0;
}

void getSystemDrive(std::span<char> folder) {
    if (getEnvironment("SystemDrive", folder)) return;
    if (getEnvironment("XDG_STATE_HOME", folder) && folder[0] == '/') return;
    if (getEnvironment("HOME", folder) && descend(folder, ".local") && descend(folder, "state")) return;
    // Overwrites whatever an abandoned attempt left in the buffer.
    std::snprintf(folder.data(), folder.size(), ".");
}

} // namespace os

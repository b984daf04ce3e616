/*
 * Reads and writes single 32-bit settings, opening and closing the key on each call.
 */
#include "thinking_particles/editor/registry_win32.h"

#include <windows.h>

int32_t readRegistryDword(const char* key, const char* name, int32_t fallback) {
    HKEY opened;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS) return fallback;
    // The type is not checked, so any value of up to four bytes is accepted. Starting from 0
    // defines the upper bytes when fewer are stored.
    int32_t value = 0;
    DWORD size = sizeof(value);
    const LSTATUS status =
        RegQueryValueExA(opened, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(opened);
    return status == ERROR_SUCCESS ? value : fallback;
}

void writeRegistryDword(const char* key, const char* name, int32_t value) {
    HKEY opened;
    // Opens the key if it exists, and otherwise creates it with any missing parents.
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                        &opened, nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExA(opened, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    RegCloseKey(opened);
}

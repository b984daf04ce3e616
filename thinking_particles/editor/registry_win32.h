#pragma once

#include <cstdint>

// The keys lie under HKEY_LOCAL_MACHINE.

/// `fallback` when the key or the value is missing, or the value is larger than four bytes.
int32_t readRegistryDword(const char* key, const char* name, int32_t fallback);

/// Does nothing where the process may not write.
void writeRegistryDword(const char* key, const char* name, int32_t value);

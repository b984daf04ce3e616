#pragma once

#include <span>

namespace os {

/// Copies a variable's UTF-8 value and a terminator. False when it is unset or does not fit.
bool getEnvironment(const char* name, std::span<char> value);

/// Sets a variable of this process; a null value removes it.
bool setEnvironment(const char* name, const char* value);

/// Copies the folder that holds the product's own, without a closing separator: the value of
/// "SystemDrive", or else "C:" on Windows and the user's state folder elsewhere.
void getSystemDrive(std::span<char> folder);

} // namespace os

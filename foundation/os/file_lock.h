#pragma once

#include <cstdio>

namespace os {

enum class FileLockKind { shared, exclusive };

/// Locks the whole file without waiting. False while another opening of the file, in any process,
/// holds a lock that rules this one out.
bool tryLockFile(std::FILE* file, FileLockKind kind);

bool unlockFile(std::FILE* file);

} // namespace os

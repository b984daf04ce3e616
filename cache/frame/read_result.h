#pragma once

#include <cstdint>

/// Why a cache file could not be read. The values cross the library boundary.
enum class ReadResult : int32_t {
    ok = 0,
    noFrame = 1,
    libraryMissing = 2, ///< The import library for this kind of file is not ready.
    notOpened = 3,      ///< No such file, an unknown extension, or a file that stays locked.
    broken = 4,         ///< A damaged file, or too little memory for a Tuvo file.
    tuvOutOfMemory = 5,
    f3dUnreadable = 6,
    f3dOutOfMemory = 7,
    vdbOutOfMemory = 9,
    noMappings = 10,
    noFooter = 13, ///< An incomplete file, or one in an unsupported format.
};

#pragma once

#include "foundation/ruxutils/dynamic_library.h"

namespace CacheIO {

/// The bits that ask for an import library, and that report it as ready.
enum ImportLibraryBit : int { field3dLibrary = 1, openVdbLibrary = 2 };

/// The two import libraries, whose entry points (grid/import_entry_points.h) stay bound while this
/// object lives. Only one may live at a time, and no library-held grid may outlive it.
class ImportLibraries {
public:
    ImportLibraries() = default;
    ImportLibraries(const ImportLibraries&) = delete;
    ImportLibraries& operator=(const ImportLibraries&) = delete;
    ~ImportLibraries();

    /// Loads, binds and initialises the libraries that `flags` ask for, and returns the bits of those
    /// of them that are ready. A library that was loaded once is never loaded again, ready or not.
    /// `folders` and `suffix` are as for `buildImportLibraryPath`.
    int init(int flags, const char* folders, const char* suffix);

private:
    DynamicLibrary f3dModule;
    DynamicLibrary vdbModule;
};

/// `ImportLibraries::init` on the object that lives until this library unloads. It is for set-up, before
/// any import.
int initImportLibraries(int flags, const char* folders, const char* suffix);

} // namespace CacheIO

/// The path of the library `baseName`_`suffix` in the first of the ";"-separated `folders` that has it;
/// false, with an empty text, when none does. Without folders, or without a suffix, it is the bare file
/// name, which the system looks for. Null and empty texts both mean "without". A path that does not fit in
/// `outSize` bytes is not found.
bool buildImportLibraryPath(char* out, int outSize, const char* baseName, const char* folders,
                            const char* suffix);

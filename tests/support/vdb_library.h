#pragma once

#include "cache/io/import_libraries.h"

#include <stdexcept>

namespace test {

/// While it lives, the real `gridimport_vdb` is bound; the system finds it beside the program. Declare it
/// before the frames that it fills.
class VdbLibrary : CacheIO::ImportLibraries {
public:
    VdbLibrary() {
        if (!init(CacheIO::openVdbLibrary, nullptr, nullptr))
            throw std::runtime_error("gridimport_vdb could not be loaded.");
    }
};

} // namespace test

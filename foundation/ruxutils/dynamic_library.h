#pragma once

#include "foundation/os/module.h"

#include <utility>

/// The holder of one loaded library, which it frees when it goes.
class DynamicLibrary {
public:
    DynamicLibrary() = default;
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;
    ~DynamicLibrary() { free(); }

    /// False when the UTF-8 path cannot be loaded, and when a library is held already, which then stays.
    bool load(const char* path) {
        if (handle) return false;
        handle = os::loadModule(path);
        return isLoaded();
    }

    bool isLoaded() const { return handle != nullptr; }

    /// The address of an export; null when there is none, or no library.
    void* getProc(const char* name) const { return os::findSymbol(handle, name); }

    void free() {
        if (handle) os::freeModule(std::exchange(handle, nullptr));
    }

private:
    os::ModuleHandle handle = nullptr;
};

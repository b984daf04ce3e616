#pragma once

namespace os {

/// A shared library in this process; an `HMODULE` on Windows.
using ModuleHandle = void*;

/// How the file names of shared libraries end, without the dot: "dll" or "so".
extern const char* const moduleSuffix;

/// Loads a library by its UTF-8 path, keeping its symbols to itself; null on failure. A bare file
/// name is looked for beside the program and in the system's usual places.
ModuleHandle loadModule(const char* path);

/// Undoes one `loadModule`.
void freeModule(ModuleHandle module);

/// The loaded library with this file name, or null. The handle is borrowed: do not free it.
ModuleHandle findLoadedModule(const char* fileName);

/// The address of an export; null when there is none, or no module.
void* findSymbol(ModuleHandle module, const char* name);

/// `findSymbol` for a function: `findFunction<int(const char*)>(module, "name")`.
template <class Function>
Function* findFunction(ModuleHandle module, const char* name) {
    return reinterpret_cast<Function*>(findSymbol(module, name));
}

} // namespace os

#include "foundation/os/module.h"

#include "foundation/os/wide_text_win32.h"

#include <windows.h>

namespace os {

const char* const moduleSuffix = "dll";

ModuleHandle loadModule(const char* path) {
    return LoadLibraryW(WideText(path));
}

void freeModule(ModuleHandle module) {
    if (module) FreeLibrary(static_cast<HMODULE>(module));
}

ModuleHandle findLoadedModule(const char* fileName) {
    return GetModuleHandleW(WideText(fileName));
}

void* findSymbol(ModuleHandle module, const char* name) {
    return module ? reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name)) : nullptr;
}

} // namespace os

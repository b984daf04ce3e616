/*
 * Loads, finds and frees shared libraries through the dynamic linker. A bare file name is tried
 * beside the program first and then in the linker's usual places, while a path with a folder goes
 * straight to dlopen. Loaded libraries are found by walking the linker's list and comparing file
 * names without regard to case.
 */
#include "foundation/os/module.h"

#include "foundation/os/native_path_posix.h"
#include "foundation/os/path.h"

#include <dlfcn.h>
#include <link.h>
#include <strings.h>
#include <unistd.h>

#include <cstdio>

namespace os {
namespace {

// RTLD_NOW resolves all symbols while loading, so a missing function fails the load and not a
// later call.
constexpr int privateAndComplete = RTLD_LOCAL | RTLD_NOW;

ModuleHandle loadBesideProgram(const char* fileName) {
    char program[PATH_MAX] = {};
    // readlink writes no terminator; the zeroed array and the byte held back provide it.
    if (readlink("/proc/self/exe", program, sizeof program - 1) < 0) return nullptr;
    char path[PATH_MAX];
    const int folderLength = int(folderOf(program).size());
    if (std::snprintf(path, sizeof path, "%.*s%s", folderLength, program, fileName) >= PATH_MAX)
        return nullptr;
    return dlopen(path, privateAndComplete);
}

struct ModuleSearch {
    const char* fileName;
    char foundPath[PATH_MAX] = {};

    static int visit(dl_phdr_info* module, size_t, void* self) {
        auto& search = *static_cast<ModuleSearch*>(self);
        if (strcasecmp(fileNameOf(module->dlpi_name).data(), search.fileName) != 0) return 0;
        // A nonzero result stops the walk and is returned by dl_iterate_phdr, so the length of the
        // copied path doubles as the sign of a match.
        return std::snprintf(search.foundPath, sizeof search.foundPath, "%s", module->dlpi_name);
    }
};

} // namespace

const char* const moduleSuffix = "so";

ModuleHandle loadModule(const char* path) {
    const NativePath nativePath(path);
    // An empty name would open the program itself.
    if (*nativePath == '\0') return nullptr;
    const ModuleHandle beside = folderOf(path).empty() ? loadBesideProgram(path) : nullptr;
    return beside ? beside : dlopen(nativePath, privateAndComplete);
}

void freeModule(ModuleHandle module) {
    if (module) dlclose(module);
}

ModuleHandle findLoadedModule(const char* fileName) {
    ModuleSearch search{fileName};
    if (dl_iterate_phdr(ModuleSearch::visit, &search) <= 0) return nullptr;
    // RTLD_NOLOAD loads nothing, but it does add a reference, which has to be given back.
    const ModuleHandle module = dlopen(search.foundPath, RTLD_LAZY | RTLD_NOLOAD);
    // Whoever loaded the module keeps the handle valid.
    freeModule(module);
    return module;
}

void* findSymbol(ModuleHandle module, const char* name) {
    // A null handle would make dlsym search the global symbols, so it is caught first.
    return module ? dlsym(module, name) : nullptr;
}

} // namespace os

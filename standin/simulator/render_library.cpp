#include "standin/simulator/render_library.h"

#include "foundation/os/thread.h"

#include <stdexcept>
#include <string>

namespace standin {

RenderLibrary::RenderLibrary() : uiThreads{.firstThreadId = os::currentThreadId()} {
    // The simulators' loaders release their frames through this module's own copy of the registry.
    setFrameDataArray(&frames);
    zorRuxoPassGlobals(module.get(), &globals, &frames, &uiThreads);
    zorRuxoInitRuxoSpecificGlobals();
}

RenderLibrary::~RenderLibrary() {
    zorRuxoReleaseRuxoSpecificGlobals();
    setFrameDataArray(nullptr);
}

os::ModuleHandle RenderLibrary::load() {
    const std::string name = std::string("zorvane_ruxo.") + os::moduleSuffix;
    const os::ModuleHandle handle = os::loadModule(name.c_str());
    if (!handle) throw std::runtime_error("cannot load " + name);
    return handle;
}

void* RenderLibrary::findExport(const char* name) const {
    void* address = os::findSymbol(module.get(), name);
    if (!address) throw std::runtime_error(std::string("zorvane_ruxo does not export ") + name);
    return address;
}

} // namespace standin

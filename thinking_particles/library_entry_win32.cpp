#include "thinking_particles/editor/diagram_control_win32.h"
#include "thinking_particles/operators/operator_descriptor.h"

namespace {

void onProcessAttach(HINSTANCE instance) {
    OperatorDescriptor::libraryInstance = instance;
    // If this fails, only the Birth operator's rollout is lost.
    ZORUtils::CDiagramControl::registerClass(instance);
}

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void*) {
    if (reason == DLL_PROCESS_ATTACH) onProcessAttach(instance);
    return TRUE;
}

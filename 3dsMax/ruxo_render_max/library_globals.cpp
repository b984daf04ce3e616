#include "3dsMax/ruxo_render_max/library_globals.h"

namespace {

SharedGlobals* mainPluginGlobals = nullptr;
RuxUtils::CriticalSection sceneLock;

} // namespace

SharedGlobals* sharedGlobals() {
    return mainPluginGlobals;
}

void setSharedGlobals(SharedGlobals* globals) {
    mainPluginGlobals = globals;
}

bool getOptionsByte() {
    return mainPluginGlobals && mainPluginGlobals->skipOptionalPasses;
}

RuxUtils::CriticalSection& sharedSceneLock() {
    return sceneLock;
}

/*
 * Answers every request for a rollout with null, which callers must expect.
 */
#include "platform/host/param_map.h"

IParamMap2* CreateRParamMap2(int, IParamBlock2*, IRendParams*, void*, int, const char16_t*, uint32_t,
                             ParamMap2UserDlgProc*, int) {
    return nullptr;
}

void DestroyRParamMap2(IParamMap2*) {}

/*
 * Offers no dialog procedure and leaves the three rollout hooks empty, keeping no state.
 */
#include "thinking_particles/operators/birth.h"

ParamMap2UserDlgProc* ThinkingParticleBirth::rolloutProcedure() {
    return nullptr;
}

void ThinkingParticleBirth::enterRollout() {}

void ThinkingParticleBirth::refreshGroupList() {}

void ThinkingParticleBirth::leaveRollout() {}

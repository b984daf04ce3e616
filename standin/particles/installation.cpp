/*
 * Answers the global queries of a plug-in from the host object that is installed at the moment.
 * Building a host installs it, and destroying it brings back the one before.
 */
#include "standin/particles/installation.h"

#include "platform/particles/dyn_op.h"

#include <utility>

namespace {

standin::ParticleHost* installed = nullptr;

} // namespace

void TP_GetTPVersion(int& major, int& minor, int& patch, int& build) {
    major = installed ? installed->majorVersion : 0;
    minor = installed ? installed->minorVersion : 0;
    patch = build = 0;
}

ISubClassManager* GetSubClassManager() {
    // Null stands for a host without a directory as well as for no host.
    return installed && installed->hasSubClassManager ? installed : nullptr;
}

IRendParams* GetRightIRendParams(IObjParam* editor) {
    return editor ? editor->rolloutPanel() : nullptr;
}

float FRAMEPERTICKS() {
    return 1.0f / static_cast<float>(GetTicksPerFrame());
}

namespace standin {

// Hosts nest like a stack, so they must be destroyed in the reverse order of their construction.
ParticleHost::ParticleHost() : previous(std::exchange(installed, this)) {}

ParticleHost::~ParticleHost() {
    installed = previous;
}

bool ParticleHost::registerClass(SubClassKind kind, ClassDesc2* descriptor, uint32_t) {
    if (kind != SubClassKind::particleOperator) return false;
    operatorClasses.push_back(descriptor);
    return true;
}

} // namespace standin

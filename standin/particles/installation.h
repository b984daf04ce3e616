#pragma once

#include "platform/particles/registration.h"

#include <vector>

namespace standin {

/// The particle host as a plug-in finds it. Without a living one, there is no version and no directory.
class ParticleHost final : public ISubClassManager {
public:
    ParticleHost();
    ParticleHost(const ParticleHost&) = delete;
    ~ParticleHost();

    bool registerClass(SubClassKind kind, ClassDesc2* descriptor, uint32_t flags) override;

    int majorVersion = 6;
    int minorVersion = 7;
    bool hasSubClassManager = true;
    /// In the order of their registration.
    std::vector<ClassDesc2*> operatorClasses;

private:
    ParticleHost* const previous;
};

} // namespace standin

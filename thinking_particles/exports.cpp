/*
 * Forwards the library's exported calls to the three operator descriptors and to the frame cache
 * that the operators share; the only logic of its own is the version check.
 */
#include "thinking_particles/exports.h"

#include "thinking_particles/operators/birth.h"
#include "thinking_particles/operators/force.h"
#include "thinking_particles/operators/frame_cache.h"
#include "thinking_particles/operators/sample.h"

#include <utility>

void getTPOperatorsClassDesc(ClassDesc2** birth, ClassDesc2** force, ClassDesc2** sample) {
    *birth = &ThinkingParticleBirth::descriptor;
    *force = &ThinkingParticleForce::descriptor;
    *sample = &ThinkingParticleSample::descriptor;
}

bool isTPVersionSupported() {
    constexpr std::pair oldestSupported(6, 7);
    int major = 0, minor = 0, patch = 0, build = 0;
    TP_GetTPVersion(major, minor, patch, build);
    // Pairs compare the major number first and the minor only on a tie: 6.10 and 7.0 pass, 6.6
    // does not.
    return std::pair(major, minor) >= oldestSupported;
}

void registerTPOperators() {
    ThinkingParticleBirth::descriptor.registerOnce();
    ThinkingParticleForce::descriptor.registerOnce();
    ThinkingParticleSample::descriptor.registerOnce();
}

void releaseCachedFrames() {
    frameCache.release();
}

void setFrameLoader(FrameLoader* loader) {
    // Replaces only the pointer and gives no frames back.
    frameCache.loader = loader;
}

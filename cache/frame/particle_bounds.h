#pragma once

#include "cache/frame/particle_system.h"
#include "foundation/zorutils/parallel.h"
#include "foundation/zorutils/vocabulary.h"

#include <optional>

/// Finds the box around a system's particles, in parallel.
class MTComputeParticlesBbox : public ZORUtils::ZorParallel {
public:
    struct Bounds {
        Box box;
        /// Particles left out because the sum of their coordinates is not finite, or absurdly large.
        int32_t rejected;
    };

    /// Nothing when memory runs out. It holds no threads afterwards.
    std::optional<Bounds> measure(ZorvaneFramePartSys& particles);

    void doParallelJob(ZORUtils::Job& job) override;
    const char* getName() const override { return "MTComputeParticlesBbox"; }

private:
    ZorvaneFramePartSys* system = nullptr;
    Bounds* boundsOfJob = nullptr;
};

/*
 * Divides a system's particles among jobs, each of which grows a box of its own, and merges the
 * boxes and rejection counts after all jobs have run. Each job writes only its own element of
 * `shares`, so no lock is needed.
 */
#include "cache/frame/particle_bounds.h"

#include "cache/frame/frame_data.h"

namespace {

constexpr float absurdCoordinateSum = 100'000.0f;
constexpr MTComputeParticlesBbox::Bounds nothingMeasured{ZorvaneFrameData::noParticleBounds, 0};

} // namespace

std::optional<MTComputeParticlesBbox::Bounds>
MTComputeParticlesBbox::measure(ZorvaneFramePartSys& particles) {
    if (particles.getNumParticles() == 0) return nothingMeasured;

    setupThreads(allThreads);
    ZorArray<Bounds> shares;
    if (shares.setExactSize(jobCount())) {
        system = &particles;
        boundsOfJob = shares.data();
        splitRange(particles.getNumParticles());
        run();
    }
    deleteJobs();
    // Still empty only if the allocation above failed.
    if (shares.empty()) return std::nullopt;

    Bounds whole = nothingMeasured;
    for (const Bounds& share : shares) {
        whole.box.grow(share.box);
        whole.rejected += share.rejected;
    }
    return whole;
}

void MTComputeParticlesBbox::doParallelJob(ZORUtils::Job& job) {
    Bounds share = nothingMeasured;
    Vector p;
    for (int64_t i = job.begin; i < job.end && system->getValue(i, ParticleChannels::position, &p); ++i) {
        // Coordinates 60000, 50000 and 0 add up to 110000 and are rejected. A NaN sum fails the
        // comparison too.
        if (std::abs(p.x + p.y + p.z) < absurdCoordinateSum)
            share.box.grow(p);
        else
            ++share.rejected;
    }
    boundsOfJob[job.index] = share;
}

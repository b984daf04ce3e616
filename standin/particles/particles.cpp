/*
 * Creates particles at the end of the system's list and moves them through time.
 */
#include "standin/particles/particles.h"

#include "platform/particles/step.h"

#include <numeric>

void DYN::CreateParticles(int count, ParticleId* ids) {
    std::vector<standin::Particle>& all = static_cast<standin::Particles*>(master)->all;
    // An id is an index into the list: with 5 particles there, two new ones get 5 and 6.
    std::iota(ids, ids + count, static_cast<ParticleId>(all.size()));
    all.resize(all.size() + count);
}

namespace standin {

void Particles::advance(Ticks duration) {
    for (Particle& particle : all) {
        if (!particle.isAlive) continue;
        particle.position += particle.velocity * static_cast<float>(duration);
        particle.age += duration;
        // A particle with a life of 10 is dead once its age is 10, after having moved in that step
        // too.
        particle.isAlive = particle.age < particle.life;
    }
}

} // namespace standin

/*
 * Holds the state of the particles in one list and gives operators access to it by id. An id is
 * the index in that list, which is why a particle that dies is marked and not removed: the ids of
 * the others stay valid.
 */
#pragma once

#include "platform/particles/master_system.h"

#include <vector>

namespace standin {

struct Particle {
    Point3 position{};
    Point3 velocity{};
    Matrix3 alignment = Matrix3::identity();
    float mass = 1.0f;
    float size = 1.0f;
    // Practically endless until an operator sets a life.
    Ticks life = std::numeric_limits<Ticks>::max();
    Ticks age = 0;
    PGroup* group = nullptr;
    bool isAlive = true;

    // Compares all the fields; groups are equal when they are the same object, not when they look
    // alike.
    bool operator==(const Particle&) const = default;
};

/// A system's particles. The dead keep their places, and an index that no particle has throws.
class Particles final : public MasterSystem {
public:
    Point3 Position(ParticleId id) const override { return all.at(id).position; }
    void SetPosition(ParticleId id, const Point3& position) override { all.at(id).position = position; }
    Point3 Velocity(ParticleId id) const override { return all.at(id).velocity; }
    void SetVelocity(ParticleId id, const Point3& velocity) override { all.at(id).velocity = velocity; }
    Matrix3 Alignment(ParticleId id) const override { return all.at(id).alignment; }
    void SetAlignment(ParticleId id, const Matrix3& alignment) override { all.at(id).alignment = alignment; }
    float Mass(ParticleId id) const override { return all.at(id).mass; }
    void SetMass(ParticleId id, float mass) override { all.at(id).mass = mass; }
    void SetSize(ParticleId id, float size) override { all.at(id).size = size; }
    void SetLife(ParticleId id, Ticks life) override { all.at(id).life = life; }
    void SetGroup(ParticleId id, PGroup* group) override { all.at(id).group = group; }
    // Takes effect for passes and movement, which skip the dead, while the accessors still reach
    // the particle.
    void Die(ParticleId id) override { all.at(id).isAlive = false; }

    /// Moves the living along their velocities, and ends the lives that are over.
    void advance(Ticks duration);

    // Creating particles may move the whole list in memory, so a reference to an element must not
    // be kept across it. Indices stay good.
    std::vector<Particle> all;
};

} // namespace standin

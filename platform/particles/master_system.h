#pragma once

#include "platform/host/types.h"

class PGroup;

/// A particle's index in its system.
using ParticleId = int32_t;
inline constexpr ParticleId noParticle = -1;

/// The particles of a system, in world space. Each call needs a particle that exists.
class MasterSystem {
public:
    virtual Point3 Position(ParticleId id) const = 0;
    virtual void SetPosition(ParticleId id, const Point3& position) = 0;
    /// In units per tick.
    virtual Point3 Velocity(ParticleId id) const = 0;
    virtual void SetVelocity(ParticleId id, const Point3& velocity) = 0;
    virtual Matrix3 Alignment(ParticleId id) const = 0;
    virtual void SetAlignment(ParticleId id, const Matrix3& alignment) = 0;
    virtual float Mass(ParticleId id) const = 0;
    virtual void SetMass(ParticleId id, float mass) = 0;
    virtual void SetSize(ParticleId id, float size) = 0;
    virtual void SetLife(ParticleId id, Ticks life) = 0;
    virtual void SetGroup(ParticleId id, PGroup* group) = 0;
    virtual void Die(ParticleId id) = 0;

protected:
    ~MasterSystem() = default;
};

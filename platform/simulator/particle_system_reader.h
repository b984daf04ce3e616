#pragma once

#include "foundation/zorutils/vocabulary.h"

/// The numbers of the particles to collect. An empty list stands for all of them.
using ParticleIndexList = ZorArray<int32_t>;

/// The main plug-in's view of one particle system. Times are in ticks; positions are in world space and
/// velocities in world units per frame.
class ParticleSystemReader {
public:
    virtual ~ParticleSystemReader() = default;

    // Each readies one channel. They are called on different threads at once.
    virtual void preparePositions(double time) = 0;
    virtual void prepareSizes(double time) = 0;
    virtual void prepareVelocities(double time) = 0;
    virtual void prepareIDs(double time) = 0;
    virtual void prepareAges(double time) = 0;

    // These, and the reads that follow, are called on many threads at once.
    virtual bool hasVelocities() const = 0;
    virtual bool hasAges() const = 0;

    virtual void getPosition(int32_t particle, Vector& out) const = 0;
    virtual void getSize(int32_t particle, float& out) const = 0;
    virtual void getVelocity(int32_t particle, Vector& out) const = 0;
    /// Leaves `out` alone when the system has no IDs or they have not been prepared.
    virtual void getID(int32_t particle, int32_t& out) const = 0;
    /// False when the system has no ages.
    virtual bool getAge(int32_t particle, float& out) const = 0;

    virtual bool isValid() const = 0;
    virtual void getName(ZorString& out) const = 0;
    /// Returns the number of particles to collect: the length of `indices` if it leaves any there.
    /// `sequential` asks that one thread read them all.
    virtual int32_t prepareCollection(void* context, double time, int32_t options, bool& sequential,
                                      ParticleIndexList& indices) = 0;
    virtual void beginCollection() = 0;
    virtual void endCollection() = 0;
};

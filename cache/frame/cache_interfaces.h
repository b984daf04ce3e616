#pragma once

#include "cache/frame/particle_channels.h"
#include "foundation/ruxutils/heap.h"

#include <cstdint>

/// One named particle system of a cache frame. Any number of threads may read it at once.
class IZorCacheParticleSystem : public RuxUtils::HeapObject {
public:
    /// The index of a particle that is not there.
    static constexpr int64_t noParticle = -1;

    virtual const char* getName() const = 0;
    /// 0 for a system without positions.
    virtual int64_t getNumParticles() const = 0;
    /// Copies `getChannelElementSize(channel)` bytes to `dst`, decompressing the channel on first use.
    /// False when the channel is absent or damaged, or there is no such particle.
    virtual bool getValue(int64_t particle, int channel, void* dst) = 0;
    virtual bool hasChannel(int channel) const = 0;
    /// Bytes for each particle.
    virtual int getChannelElementSize(int channel) const = 0;
    /// The particle's index, or `noParticle`.
    virtual int64_t findParticleByID(int64_t id) = 0;
    virtual ParticleChannels::Type getChannelType(int channel) const = 0;
    /// Values for each particle; an ID counts as one.
    virtual int getChannelComponents(int channel) const = 0;
    virtual ~IZorCacheParticleSystem() = default;
};

/// One frame of a simulation cache. Any number of threads may read it at once.
class IZorCache : public RuxUtils::HeapObject {
public:
    virtual ~IZorCache() = default;

    /// The cells of a grid channel, x fastest, decompressed on first use. Null when the channel is
    /// absent or its cells live in an import library.
    virtual const float* getChannelData(int channel) = 0;
    /// Whether the file offers the channel; it decodes nothing and knows no mapping.
    virtual bool hasChannel(int channel) const = 0;
    virtual void getResolution(int out[3]) const = 0;
    /// Three axis rows and the origin row of the map from the simulator's space to cell coordinates.
    virtual void getTransform(float out[12]) const = 0;

    /// A system is "used" when it has positions.
    virtual int getNumUsedParticleSystems() const = 0;
    /// Null when there are fewer. The systems belong to the frame.
    virtual IZorCacheParticleSystem* getUsedParticleSystem(int index) = 0;
    /// The first system of that name, or null.
    virtual IZorCacheParticleSystem* findParticleSystem(const char* name) = 0;
};

#pragma once

#include <cstdint>

/// The particles of the frame being rendered, as the host side reads them. The channels are "positions" and
/// "velocities", three floats for each particle, and "radii", one float.
class IZorvaneParticleRendData {
public:
    virtual ~IZorvaneParticleRendData() = default;

    /// Fog has no particles.
    virtual int32_t getParticleCount() const = 0;
    virtual bool hasChannel(const char* name) const = 0;
    /// `destination` has room for every particle. False, with nothing written, when the mode has no such
    /// channel.
    virtual bool getChannel(const char* name, void* destination) const = 0;
};

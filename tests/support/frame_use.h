#pragma once

#include "cache/frame/frame_data.h"

namespace test {

/// Asks a loaded frame for all that it offers, and reads each array at both ends, so that a sanitizer sees
/// whatever a damaged file has done to it.
inline void useEverything(ZorvaneFrameData& frame) {
    for (int channel = 0; channel < GridChannels::slotCount; ++channel) {
        float values[3];
        frame.getChannelData(channel);
        frame.getChannelRange(channel, values);
        for (const Vec3i& cell : {Vec3i(0), frame.resolution}) {
            frame.readCellChannels(cell, channel, 3, values);
            frame.sampleChannels(cell.toVector(), channel, 3, values);
        }
    }
    for (ZorvaneFramePartSys& system : frame.particleSystems) {
        for (int channel = 0; channel < ParticleChannels::count; ++channel) {
            float element[3];
            system.getValue(0, channel, element);
            system.getValue(system.numParticles - 1, channel, element);
        }
        system.findParticleByID(7);
    }
}

} // namespace test

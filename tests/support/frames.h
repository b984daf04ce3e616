#pragma once

#include "cache/frame/frame_data.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

// Cache frames made in memory, for tests that link `cache`:
//
//     auto frame = test::makeFrame({16, 16, 16}, {{GridChannels::ChSmoke, test::uniform(0.5f)}});

namespace test {

/// The value of a cell, from its coordinates.
using ScalarField = std::function<float(const Vector&)>;
using VectorField = std::function<Vector(const Vector&)>;

inline ScalarField uniform(float value) {
    return [value](const Vector&) { return value; };
}

inline GridChannelProxy<float> makeGrid(const Vec3i& resolution, const ScalarField& field) {
    GridChannelProxy<float> grid;
    if (!grid.allocate(resolution)) throw std::bad_alloc();
    float* value = grid.data->cells.data();
    for (Vec3i cell(0); cell.z < resolution.z; ++cell.z) {
        for (cell.y = 0; cell.y < resolution.y; ++cell.y) {
            for (cell.x = 0; cell.x < resolution.x; ++cell.x) *value++ = field(cell.toVector());
        }
    }
    return grid;
}

inline void setChannel(ZorvaneFrameData& frame, int channel, const ScalarField& field) {
    frame.channels[channel] = makeGrid(frame.resolution, field);
    frame.channelMask |= GridChannels::bit(channel);
}

/// Sets three channels, from `firstChannel` on.
inline void setVectorChannels(ZorvaneFrameData& frame, int firstChannel, const VectorField& field) {
    for (int axis = 0; axis < 3; ++axis) {
        setChannel(frame, firstChannel + axis, [&](const Vector& cell) { return field(cell)[axis]; });
    }
}

/// A frame as an import leaves it, with the identity for its transform. It is in no registry.
inline std::unique_ptr<ZorvaneFrameData>
makeFrame(const Vec3i& resolution, const std::vector<std::pair<int, ScalarField>>& channels = {}) {
    std::unique_ptr<ZorvaneFrameData> frame(new ZorvaneFrameData);
    if (!frame || !frame->setPlaceholderGridData()) throw std::bad_alloc();
    frame->reset(false);
    frame->resolution = resolution;
    for (const auto& [channel, field] : channels) setChannel(*frame, channel, field);
    return frame;
}

/// `values` has an element for each particle: a float, a `Vector` or, for IDs, an `int64_t`.
template <typename Element>
void setParticleChannel(ZorvaneFramePartSys& system, int channel, const std::vector<Element>& values) {
    if (!system.setChannelData(channel, values.data(),
                               static_cast<int64_t>(values.size() * sizeof(Element)))) {
        throw std::invalid_argument("The values do not fit the particle channel.");
    }
}

/// Adds a system with positions only. The reference lasts until the next system is added.
inline ZorvaneFramePartSys& addParticleSystem(ZorvaneFrameData& frame, const char* name,
                                              const std::vector<Vector>& positions) {
    if (!frame.setNumParticleSystems(frame.getNumParticleSystems() + 1)) throw std::bad_alloc();
    ZorvaneFramePartSys& system = frame.particleSystems.last();
    system.name = name;
    system.setNumParticles(static_cast<int32_t>(positions.size()));
    setParticleChannel(system, ParticleChannels::position, positions);
    for (const Vector& position : positions) frame.particleBounds.grow(position);
    return system;
}

} // namespace test

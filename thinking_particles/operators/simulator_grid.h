#pragma once

#include "grid/grid_channels.h"
#include "platform/host/node.h"
#include "platform/simulator/frame_loader.h"

#include <optional>

/// A simulator's cache frame, placed in the world, for one calculation. A place `g` is in cell coordinates,
/// and must be finite.
class SimulatorGrid {
public:
    /// Nothing without a frame, or when the node or the grid is squashed flat.
    static std::optional<SimulatorGrid> of(const INode& node, Ticks time);

    Vec3i resolution() const;
    Box bounds() const;
    /// The duration of the frame.
    float frameTimeStep() const;

    /// Readies a channel for sampling, and answers whether the frame has it.
    bool prepare(GridChannels::Enum channel) const;
    /// Readies the three channels from `first` on.
    void prepareTriple(GridChannels::Enum first) const;

    /// 0 for a channel that the frame lacks.
    float sample(const Vector& g, GridChannels::Enum channel) const {
        float value = 0.0f;
        return loader->sampleChannel(frame, &g.x, channel, 1, &value) ? value : 0.0f;
    }
    /// The three channels from `first` on; nothing when the frame lacks them.
    std::optional<Vector> sampleTriple(const Vector& g, GridChannels::Enum first) const;
    /// The velocity along the world's axes.
    std::optional<Vector> sampleVelocity(const Vector& g) const;

    Transform worldToGrid;
    Transform gridToWorld;

private:
    SimulatorGrid() = default;

    FrameLoader* loader = nullptr;
    ZorvaneFrameData* frame = nullptr;
};

/// What turns a sampled velocity into units per tick, so that a step covers `duration` of the flow.
inline float velocityScale(float duration, Ticks stepTicks) {
    return stepTicks == 0 ? 0.0f : duration / float(stepTicks);
}

/*
 * Finds the cached frame for a node and time, and combines the node's placement with the frame's
 * own transform into the way from world to cells and back. Channels are prepared first and then
 * sampled through the shared loader.
 */
#include "thinking_particles/operators/simulator_grid.h"

#include "cache/frame/frame_data.h"
#include "thinking_particles/operators/frame_cache.h"

std::optional<SimulatorGrid> SimulatorGrid::of(const INode& node, Ticks time) {
    SimulatorGrid grid;
    grid.frame = frameCache.getCachedFrame(time, node);
    if (!grid.frame) return std::nullopt;
    grid.loader = frameCache.loader;
    // A world point goes first into the node's object space and then through the frame's transform
    // into cells.
    grid.worldToGrid = node.objectTransform(time).inverse().then(grid.frame->transform);
    grid.gridToWorld = grid.worldToGrid.inverse();
    // A flat node or grid has no usable inverse, which shows here as a default or non-finite
    // transform.
    if (grid.gridToWorld == Transform{} || !isFinite(grid.gridToWorld)) return std::nullopt;
    return grid;
}

Vec3i SimulatorGrid::resolution() const {
    return frame->resolution;
}

Box SimulatorGrid::bounds() const {
    float faces[6] = {};
    loader->getGridBounds(faces, frame, 0);
    return {{faces[0], faces[1], faces[2]}, {faces[3], faces[4], faces[5]}};
}

float SimulatorGrid::frameTimeStep() const {
    return frame->frameTimeStep;
}

bool SimulatorGrid::prepare(GridChannels::Enum channel) const {
    const GridChannelProxy<float>* handle = loader->getChannel(frame, channel);
    return handle && handle->present;
}

void SimulatorGrid::prepareTriple(GridChannels::Enum first) const {
    // Missing channels are not reported here; sampleTriple answers with nothing for them.
    for (int channel = first; channel < first + 3; ++channel) loader->getChannel(frame, channel);
}

std::optional<Vector> SimulatorGrid::sampleTriple(const Vector& g, GridChannels::Enum first) const {
    float values[3] = {};
    if (!loader->sampleChannel(frame, &g.x, first, 3, values)) return std::nullopt;
    return Vector(values[0], values[1], values[2]);
}

std::optional<Vector> SimulatorGrid::sampleVelocity(const Vector& g) const {
    const std::optional<Vector> inCells = sampleTriple(g, GridChannels::ChVelX);
    if (!inCells) return std::nullopt;
    return gridToWorld.transformVector(*inCells);
}

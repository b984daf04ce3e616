#pragma once

#include "platform/simulator/parameter_accessor.h"

/// The simulator's "rendMode".
enum class RenderMode : int32_t {
    /// The volume is part of the atmosphere.
    volumetric = 0,
    // In these three it is a primitive that rays hit.
    volumetricGeometry = 1,
    heatHaze = 2,
    isosurface = 3,
    // In these three the main plug-in renders a mesh of its own.
    firstMeshMode = 4,
    lastMeshMode = 6,
};

inline RenderMode renderModeOf(ParameterAccessor& simulator) {
    return static_cast<RenderMode>(simulator.getInt("rendMode"));
}

constexpr bool rendersAsPrimitive(RenderMode mode) {
    return mode >= RenderMode::volumetricGeometry && mode <= RenderMode::isosurface;
}

constexpr bool rendersAsMesh(RenderMode mode) {
    return mode >= RenderMode::firstMeshMode && mode <= RenderMode::lastMeshMode;
}

/// Whether the mode shows lit fire and smoke.
constexpr bool rendersFireAndSmoke(RenderMode mode) {
    return mode == RenderMode::volumetric || mode == RenderMode::volumetricGeometry;
}

/// Whether the mode reads the simulator's ramps.
constexpr bool usesRamps(RenderMode mode) {
    return mode <= RenderMode::heatHaze;
}

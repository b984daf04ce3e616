#pragma once

#include "platform/simulator/simulator_record.h"
#include "platform/simulator/volume_shader_interface.h"

/// When one of the `PrepareOptions` applies.
enum class Applies { never, unlessHeld, always };

/// The ways in which a preparation can do less. See `SimulatorRecord::isHeld`.
struct PrepareOptions {
    Applies noDisplacement = Applies::never;
    Applies noGizmo = Applies::never;
    Applies noLighting = Applies::never;
    /// Loads with `LoaderMode::preview`.
    Applies previewLoad = Applies::never;
    Applies quietChecks = Applies::never;
    /// The displacement pass takes no progress object.
    Applies displacementOption = Applies::never;
    Applies staticTransform = Applies::never;
    Applies noLightCache = Applies::never;
};

/// Does everything for a held record.
inline constexpr PrepareOptions fullPreparation{.noDisplacement = Applies::unlessHeld,
                                                .noGizmo = Applies::unlessHeld,
                                                .quietChecks = Applies::unlessHeld};
/// The same without the fire lights and the warnings about settings.
inline constexpr PrepareOptions unlitPreparation{.noDisplacement = Applies::unlessHeld,
                                                 .noGizmo = Applies::unlessHeld,
                                                 .noLighting = Applies::always,
                                                 .quietChecks = Applies::always};

enum class Preparation {
    done,
    /// The shader was ready for that time.
    skipped,
    /// The user stopped a pass, or the fire light found no memory. The render has been aborted.
    stopped,
    /// The light cache found no room, and the simulator's ramps have been freed. The caller aborts the
    /// render.
    outOfMemory,
};

/// Makes the shader ready to render the simulator at `time`. `withSources` builds the ramps that are missing.
/// One thread at a time may prepare the shaders of one simulator.
Preparation prepareRenderData(SimulatorRecord& simulator, IVolumeShader3dsMax& shader, Ticks time,
                              bool withSources, const PrepareOptions& options);

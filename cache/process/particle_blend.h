#pragma once

#include "cache/process/blend.h"

// Both blends give the result a system for each name that both frames have, with the channels that both of
// its sources have. Systems without IDs stay empty, and the result `missingIds` names them. Whether a
// particle survives depends on its ID and on t alone, so none flickers as t runs from 0 to 1.

/// Interpolates the particles that both frames have. One that only a single frame has moves along its
/// velocity, and is dropped without one. The result is in the order of the IDs.
FrameLoadResult blendParticlesByPairing(const Blend& blend);

/// Takes each ID unchanged from one frame or from the other.
FrameLoadResult blendParticlesBySelection(const Blend& blend);

/// The particle's lot in [0, 1]: it belongs to the earlier frame while t is lower.
float particleLot(int64_t id);

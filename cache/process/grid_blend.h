#pragma once

#include "cache/process/blend.h"

#include <span>

// The three ways to fill the grids of a blended frame. Each channel that takes part must have been fetched
// from both frames, and have its grid in the result.

/// Interpolates cell by cell; a cell outside a frame is 0 there. Colours are weighted by the smoke.
void blendGridsLinearly(const Blend& blend);

/// Samples the earlier frame on the way to the point that best matches each cell of the later one. The
/// earlier frame's velocity must have been fetched.
///
/// `matches` has an entry for each channel: null, or what an earlier call found for the same two frames.
/// Missing ones are searched and left there, for the caller to free with `heapFree`. False when memory
/// for them runs out.
bool blendGridsByVelocity(const Blend& blend, std::span<Vector*, GridChannels::storedCount> matches);

/// Traces each cell back into the earlier frame and on into the later one. It uses the velocities, and the
/// later frame's advection origins, where they have been fetched.
void blendGridsByTracing(const Blend& blend);

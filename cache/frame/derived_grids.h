#pragma once

class ZorvaneFrameData;

// Grids that are worked out from others. They go to `auxChannels`, and the caller holds the frame's lock.

/// Makes the speed from the three velocity channels, which must be present. It stays absent when memory
/// runs out.
void buildSpeedFromVelocity(ZorvaneFrameData& frame);

/// Makes those of red, green and blue that are absent from the packed colour, if the frame stores one.
/// Grids that are present stay as they are, for other threads may be reading them.
void expandPackedColor(ZorvaneFrameData& frame);

#pragma once

#include "grid/channel_proxy.h"

/// How one channel is smoothed; the three components of a "smooth..." parameter, in order.
struct SmoothingParams {
    /// Cells whose gradient measure is lower stay as they are. A ramp measures 1.1547 times its slope.
    float threshold = 0.0f;
    /// Only handed to the OpenVDB library, for the grids it holds.
    float kernelParam = 0.0f;
    /// Each cell is first multiplied by a factor within 1 +- noise / 2.
    float noise = 0.0f;

    bool operator==(const SmoothingParams&) const = default;
};

/// Blurs the interior cells of a present grid that lie on strong gradients, `iterations` times with a
/// rising threshold, and unsets its range. Nobody else may be reading the grid. The noise of a cell
/// depends on its position alone. When memory runs out a warning is logged and the smoothing stops.
void runSmoothing(int iterations, GridChannelProxy<float>& channel, const Transform& cellToPosition,
                  const SmoothingParams& params);

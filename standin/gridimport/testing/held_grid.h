#pragma once

#include "grid/channel_proxy.h"

#include <span>

namespace standin {

/// Makes `channel` a grid that only the voxel entry points of this library can read. It lies on the
/// renderer's heap, so that one that is never deleted shows as a leak. False when memory runs out.
[[nodiscard]] bool holdGrid(GridChannelProxy<float>& channel, const Vec3i& res, std::span<const float> cells);

} // namespace standin

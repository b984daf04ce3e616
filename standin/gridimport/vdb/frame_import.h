#pragma once

#include "cache/frame/frame_data.h"
#include "cache/io/grid_mappings.h"

namespace standin::vdb {

/// Fills `frame`, which has been reset, from an OpenVDB file; a failure leaves it as it was. The file's
/// metadata "frameTime" and "frameTimeStep", in seconds, give the frame's time, and the first sets `isTimed`.
///
/// A vector grid is read only where its name stands on three consecutive channels. Grids that hold neither
/// real numbers nor vectors are skipped. Velocities are stored in world units per second.
ReadResult importFrame(const char* path, std::span<const CacheIO::GridMapping> mappings, bool headerOnly,
                       ZorvaneFrameData& frame, int& isTimed) noexcept;

} // namespace standin::vdb

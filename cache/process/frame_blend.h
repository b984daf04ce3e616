#pragma once

#include "cache/process/blend_mode.h"
#include "cache/process/frame_load_result.h"
#include "foundation/zorutils/vocabulary.h"
#include "grid/grid_channels.h"

#include <span>

class ZorvaneFrameData;

/// Fills `blended`, a new frame, with the state between the earlier frame `a` (t = 0) and the later frame
/// `b` (t = 1), on a grid that covers both. The sources may be shared: they are only decoded and read.
/// After `blendFailed` the new frame is of no use.
///
/// `blendSources` keeps what `GridBlend::velocity` finds out about this pair of frames, so that another
/// `t` costs one pass. Its entries start null; the caller frees them with `heapFree` when the pair changes.
FrameLoadResult blendFrameData(ZorvaneFrameData& a, ZorvaneFrameData& b, ZorvaneFrameData& blended, float t,
                               BlendMode mode, std::span<Vector*, GridChannels::storedCount> blendSources);

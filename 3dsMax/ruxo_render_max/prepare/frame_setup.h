#pragma once

#include "platform/simulator/simulator_record.h"

/// Why a frame is wanted.
enum class LoaderMode : int32_t {
    /// For a render, which always gets the frame of its time.
    render = 1,
    /// Without warnings of choppy playback.
    preview = 2,
    /// Without grids and particles, and without reports of failed reads.
    headerOnly = 3,
};

/// Makes the simulator's current frame the one that shows at `time`, or none, and tells the user what is
/// wrong with the cache.
FrameLoadResult setupFrame(SimulatorRecord& simulator, Ticks time, LoaderMode mode);

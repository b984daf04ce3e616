#pragma once

#include <tbb/task_arena.h>

namespace standin::vdb {

/// Runs `work` with OpenVDB's parallel loops kept on the calling thread, so that TBB starts no threads of
/// its own beside the renderer's. Reading, resampling and even destroying a grid are such loops.
template <typename Work>
auto serially(Work work) {
    return tbb::task_arena(1).execute(work);
}

} // namespace standin::vdb

#pragma once

#include "foundation/zorutils/parallel.h"

#include <algorithm>

/// How many particles a job handles between two looks at the abort state.
inline constexpr int64_t particlesPerAbortCheck = 4096;

/// Calls `visit(int64_t index)` for the job's indices in order, and counts them as the run's progress.
/// False when the run is aborted, or `visit` returned false, before the end.
template <typename Visit>
bool walkJobRange(ZORUtils::Job& job, Visit&& visit) {
    for (int64_t first = job.begin; first < job.end; first += particlesPerAbortCheck) {
        if (job.owner->checkAbort()) return false;
        const int64_t end = std::min(first + particlesPerAbortCheck, job.end);
        for (int64_t index = first; index < end; ++index)
            if (!visit(index)) return false;
        job.owner->progress.add(static_cast<int32_t>(end - first));
    }
    return true;
}

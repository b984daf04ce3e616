#pragma once

#include "foundation/zorutils/parallel.h"
#include "foundation/zorutils/vocabulary.h"

// Walks over the cells with indices in [begin, end) of a grid, in order: the share of one parallel job.

/// Calls `visit(int64_t index, const Vec3i& cell, int32_t length)` for each stretch of `length` cells along
/// x that starts at `cell`. None is longer than `longest`.
template <typename Visit>
void forEachCellRun(const Vec3i& res, int64_t begin, int64_t end, int32_t longest, Visit&& visit) {
    while (begin < end) {
        const Vec3i cell = res.cellAt(begin);
        const auto length =
            static_cast<int32_t>(std::min<int64_t>(std::min(longest, res.x - cell.x), end - begin));
        visit(begin, cell, length);
        begin += length;
    }
}

/// Calls `visit(int64_t index, const Vec3i& cell)` for each cell.
template <typename Visit>
void forEachCell(const Vec3i& res, int64_t begin, int64_t end, Visit&& visit) {
    forEachCellRun(res, begin, end, res.x, [&](int64_t index, const Vec3i& first, int32_t length) {
        for (int32_t i = 0; i < length; ++i) visit(index + i, Vec3i{first.x + i, first.y, first.z});
    });
}

/// `forEachCell` over a whole grid, shared among the default number of jobs.
template <typename Visit>
void forEachCellInParallel(const char* passName, const Vec3i& res, Visit&& visit) {
    ZORUtils::parallelFor(passName, res.cellCount(),
                          [&](ZORUtils::Job& job) { forEachCell(res, job.begin, job.end, visit); });
}

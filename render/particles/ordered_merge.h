#pragma once

#include "foundation/zorutils/parallel.h"
#include "foundation/zorutils/vocabulary.h"

#include <array>

/// A shared array, and what one job has to add to it.
template <typename Shared, typename Local>
struct MergeShare {
    Shared& shared;
    const Local& local;
    /// Where the job's first element goes.
    int64_t offset = 0;

    /// Makes room for `total` elements in all.
    bool reserve(int64_t total) const {
        using Index = decltype(shared.count());
        return std::in_range<Index>(total) && shared.reserveExact(static_cast<Index>(total));
    }
    void copy() const { std::uninitialized_copy(local.begin(), local.end(), shared.data() + offset); }
};

template <typename Shared, typename Local>
MergeShare(Shared&, const Local&) -> MergeShare<Shared, Local>;

/// Appends the local arrays of a run's jobs to shared ones, in job order. The jobs take turns only to
/// learn their offsets; each shared array then grows once, and all jobs copy at the same time.
class OrderedMerge {
public:
    enum class Result { merged, aborted, outOfMemory };

    /// Every job of the run calls it, with shares of the same arrays, unless the run is aborted; then no
    /// job adds anything. Job 0 alone can run out of memory: it aborts the run, and the array that could
    /// not grow is left empty.
    template <typename... Shares>
    Result append(ZORUtils::Job& job, Shares... shares) {
        static_assert(sizeof...(shares) <= mostArrays);
        ZORUtils::ZorParallel& run = *job.owner;
        const bool leads = job.index == 0;
        const auto forEachShare = [&](auto action) {
            size_t array = 0;
            (action(shares, totals[array++]), ...);
        };

        if (job.waitTurn()) return Result::aborted;
        forEachShare([leads](auto& share, int64_t& total) {
            share.offset = leads ? share.shared.count() : total;
            total = share.offset + share.local.count();
        });
        job.passTurn();
        if (run.barrier()) return Result::aborted;

        bool fits = true;
        if (leads) forEachShare([&fits](auto& share, int64_t total) { fits = fits && share.reserve(total); });
        if (!fits) run.requestAbort();
        if (run.barrier()) return fits ? Result::aborted : Result::outOfMemory;

        (shares.copy(), ...);
        if (leads) forEachShare([](auto& share, int64_t total) { share.shared.adoptSlots(total); });
        return Result::merged;
    }

private:
    static constexpr size_t mostArrays = 4;

    /// The count that each shared array will have, so far.
    std::array<int64_t, mostArrays> totals{};
};

#pragma once

#include "foundation/zorutils/parallel.h"
#include "grid/channel_proxy.h"

/// Calls `functor.apply(float* value, int x, int y, int z)` for the cells of a present float grid, from
/// several threads, and keeps the values it leaves. `Functor::name` names the jobs. For a library-held
/// grid the library chooses which cells there are to visit.
template <typename T>
template <typename Functor>
class GridChannelProxy<T>::ParallelIter final : public ZORUtils::ZorParallel {
public:
    ParallelIter(const Functor& functor, GridChannelProxy& channel) : functor(functor), grid(*channel.data) {}

    void visitAll() {
        setupThreads(allThreads);
        run();
    }

    void doParallelJob(ZORUtils::Job& job) override {
        if (grid.isVdb)
            visitInLibrary(job.index);
        else
            visitLayers(job.index);
    }

    const char* getName() const override { return Functor::name; }

private:
    void visitLayers(int jobIndex) {
        for (int z = jobIndex; z < grid.res.z; z += jobCount()) {
            float* value = grid.cells.data() + grid.res.indexOf({0, 0, z});
            for (int y = 0; y < grid.res.y; ++y) {
                for (int x = 0; x < grid.res.x; ++x) functor.apply(value++, x, y, z);
            }
        }
    }

    void visitInLibrary(int jobIndex) {
        void* iterator = ForEachVDBvoxelPrep(grid.vdbGrid, grid.vdbIndex, jobIndex);
        if (!iterator) return;
        float value;
        Vec3i cell;
        while (
            ForEachVDBvoxelStep(grid.vdbGrid, grid.vdbIndex, iterator, &value, &cell.x, &cell.y, &cell.z)) {
            functor.apply(&value, cell.x, cell.y, cell.z);
            ForEachVDBvoxelNext(grid.vdbGrid, grid.vdbIndex, iterator, jobCount(), 1, value);
        }
        ForEachVDBvoxelEnd(grid.vdbGrid, grid.vdbIndex, iterator);
    }

    const Functor& functor;
    GridChannelData<T>& grid;
};

#pragma once

#include "grid/channel_data.h"

/// A counted handle on a grid of floats or colours. Copies share the cells; the last handle frees them.
/// Different handles on one record may be copied and released on different threads.
template <typename T>
struct GridChannelProxy {
    GridChannelData<T>* data = nullptr;
    /// The grid exists and may be sampled. Test it first: a failed allocation leaves a record without it.
    bool present = false;
    /// The holder's copy of the value range.
    T min = unsetMin<T>;
    T max = unsetMax<T>;

    /// Runs a functor over every cell, in parallel; see grid/parallel_iter.h.
    template <typename Functor>
    class ParallelIter;

    GridChannelProxy() = default;
    GridChannelProxy(const GridChannelProxy& other) { *this = other; }
    /// Changes nothing, not even the range, when both hold the same record.
    GridChannelProxy& operator=(const GridChannelProxy& other);
    ~GridChannelProxy() { release(); }

    /// Points at a new, empty record without releasing the old one. The caller sets its count.
    [[nodiscard]] bool newData();
    /// Replaces the grid by a dense one of zeros, held by this handle alone. False, and not present,
    /// when memory runs out or no array can have that size.
    [[nodiscard]] bool allocate(const Vec3i& res);
    /// Lets the record go, and unsets the range.
    void release();
    /// Unsets the range here and in the record, so that it is measured again when asked for.
    void unsetRange();
};
static_assert(sizeof(GridChannelProxy<float>) == 24);

extern template struct GridChannelProxy<float>;
extern template struct GridChannelProxy<Color>;

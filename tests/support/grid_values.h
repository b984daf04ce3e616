#pragma once

#include "grid/channel_proxy.h"

#include <vector>

namespace test {

/// The cells of a grid, wherever they live; none for an absent one.
template <typename T>
std::vector<T> cellsOf(const GridChannelProxy<T>& grid) {
    std::vector<T> cells(grid.present ? static_cast<size_t>(grid.data->res.cellCount()) : 0);
    for (size_t i = 0; i < cells.size(); ++i) cells[i] = grid.data->valueAt(static_cast<int64_t>(i));
    return cells;
}

template <typename T>
T cellOf(const GridChannelProxy<T>& grid, const Vec3i& cell) {
    return grid.data->valueAt(grid.data->res.indexOf(cell));
}

} // namespace test

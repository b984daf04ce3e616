#pragma once

#include "foundation/zorutils/array.h"
#include "foundation/zorutils/vocabulary.h"
#include "grid/import_entry_points.h"

#include <atomic>
#include <cfloat>
#include <type_traits>

/// The bounds of a value range that is not known: the minimum lies above the maximum.
template <typename T>
inline constexpr T unsetMin = T(FLT_MAX);
template <typename T>
inline constexpr T unsetMax = T(-FLT_MAX);

/// A grid of floats or colours, shared by counted `GridChannelProxy` handles. Its cells are an array of
/// its own or, for floats, a grid inside the OpenVDB import library, which creates such records too.
template <typename T>
struct GridChannelData : HeapObject {
    bool isVdb = false;
    /// The number of proxies that hold the record. Simulators that share a frame prepare concurrently.
    std::atomic<int32_t> refCount = 0;
    /// Cell (i, j, k) lies at `res.indexOf({i, j, k})`. Empty when `isVdb`.
    ZeroedArray<T, int64_t> cells;
    void* vdbGrid = nullptr;
    int32_t vdbIndex = 0;
    Vec3i res{};
    T min = unsetMin<T>;
    T max = unsetMax<T>;

    /// The value of a cell, wherever the cells live.
    T valueAt(int64_t index) const {
        if constexpr (std::is_same_v<T, float>) {
            if (isVdb) return ReadVDBvoxel(vdbGrid, vdbIndex, index);
        }
        return cells[index];
    }

    void setValueAt(int64_t index, const T& value) {
        if constexpr (std::is_same_v<T, float>) {
            if (isVdb) return WriteVDBvoxel(vdbGrid, vdbIndex, index, value);
        }
        cells[index] = value;
    }

    /// Frees the cells, wherever they live, and unsets the range. The record stays held.
    void freeCells() {
        if (isVdb) {
            if (vdbGrid) DeleteVDBgridData(vdbGrid, vdbIndex);
            vdbGrid = nullptr;
            vdbIndex = 0;
        } else {
            cells.clear();
        }
        min = unsetMin<T>;
        max = unsetMax<T>;
    }
};
static_assert(sizeof(GridChannelData<float>) == 80);

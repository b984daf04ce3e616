#pragma once

#include "foundation/zorutils/vocabulary.h"

/// One bit for each cell, set where nothing around the cell can show, so that the march skips it.
struct TransparencyMap {
    static constexpr int cellsPerWord = 32;

    /// 0 while there is no map.
    int64_t cellCount = 0;
    LargeArray<uint32_t> bits;

    bool isPresent() const { return cellCount > 0; }
    bool isTransparent(int64_t cell) const {
        return (bits[cell / cellsPerWord] >> (cell % cellsPerWord) & 1u) != 0;
    }
    void clear() {
        cellCount = 0;
        bits.clear();
    }
};

/// The values cross the library boundary.
enum class TransparencyMapResult : int32_t {
    /// The map is not wanted, or memory ran out.
    notBuilt = 0,
    built = 1,
    nothingTransparent = 2,
    stopped = 3,
};

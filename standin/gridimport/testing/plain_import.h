#pragma once

#include "cache/frame/frame_data.h"
#include "cache/io/grid_mappings.h"

namespace standin {

/// What tells one test import library from another, apart from what it exports.
enum class ImportBehaviour { copiesGrids, holdsGrids, refusesToStart };

struct PlainImport {
    ImportBehaviour behaviour;
    /// The results that the format being played has for these two failures.
    ReadResult damaged;
    ReadResult outOfMemory;
    bool headerOnly;
    std::span<const CacheIO::GridMapping> mappings;

    /// Fills the frame from a `PlainGridFile`, and sets `isTimed` when that gives the frame's time.
    ReadResult read(const char* path, ZorvaneFrameData& frame, int& isTimed) const;
};

} // namespace standin

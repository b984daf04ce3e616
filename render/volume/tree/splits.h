#pragma once

#include "platform/simulator/qnd_tree.h"

// The ways in which the build divides a run of records. Each reorders the run and returns how many records
// go to the first child, or 0 when the run is to stay one leaf.

using RecordRun = std::span<PrimitiveRecord>;

Box boundsOf(RecordRun run);
/// The box around the records' centres.
Box centroidBoundsOf(RecordRun run);

/// Whether a short run overlaps so much that dividing it would not pay.
bool makesLeaf(RecordRun run, const Box& bounds);

/// At the cheapest of up to 64 planes on each axis, by surface area.
size_t splitBinned(RecordRun run, const Box& bounds);

/// Halfway along the centres' longest extent.
size_t splitAtMidpoint(RecordRun run);

/// Sorts the tree's `primitives` along the Morton curve and fills `mortonCodes`. False when memory is short.
bool sortAlongMortonCurve(QNDTree& tree);

/// For a run in Morton order with these codes: where their highest differing bit turns on.
size_t splitByMortonCode(RecordRun run, const Box& bounds, const uint64_t* codes);

/*
 * Builds a tree of bounding boxes over the records added to a `QNDTree`, on first demand. Under
 * the tree's lock it sets the query limits, prepares the threads' buffers, moves the records into
 * one array, splits that array recursively and lastly sorts pointers to the records by owner.
 * Leaves are ranges of the array rather than copies, so splitting reorders the records in place. A
 * failed allocation travels up as false and ends with the tree's release.
 */
#include "render/volume/tree/build.h"

#include "render/volume/tree/obj_dump.h"
#include "render/volume/tree/quicksort.h"
#include "render/volume/tree/splits.h"
#include "render/volume/tree/traversal.h"

namespace {

using BuildMode = QNDTree::BuildMode;
using NodeRef = QNDTree::NodeRef;

/// Turns the step budget into a number of volumes: the longer the largest takes, the fewer a ray gets.
void chooseResultLimits(QNDTree& tree) {
    constexpr int64_t fewestResults = 128, mostResults = 8192;
    constexpr int64_t candidatesPerResult = 32, largestBuffer = 16384;

    // With a budget of 100000 steps and a largest volume of 500, a ray can afford 200 volumes.
    // Among 1000 primitives the limit is then 200, and the buffer holds 1001 entries, the smallest
    // of 6400, 1001 and 16384.
    const int64_t affordable = tree.stepBudget / std::max(tree.maxVolumeSteps, 1);
    const int64_t limit = std::min(std::clamp(affordable, fewestResults, mostResults), tree.primitiveCount);
    tree.resultLimit = static_cast<int32_t>(limit);
    tree.resultCapacity =
        static_cast<int32_t>(std::min({candidatesPerResult * limit, tree.primitiveCount + 1, largestBuffer}));
    // One bit for each primitive. The added word covers the remainder of the division, and is a
    // spare when there is none.
    tree.visitedWords = static_cast<int32_t>(tree.primitiveCount / QNDTree::Collector::bitsPerWord + 1);
}

bool prepareThreads(QNDTree& tree) {
    const int threads = std::max(tree.threadCount, 1);
    if (!tree.visitedBits.setExactSize(threads) || !tree.results.setExactSize(threads)) return false;
    // Zeroed, so that each thread's stack pointer starts out null. An array that exists already is
    // kept.
    if (!tree.threadStacks) {
        tree.threadStacks = RuxUtils::allocZeroedBuffer<QNDTree::StackEntry*>(static_cast<size_t>(threads));
        if (!tree.threadStacks) return false;
        tree.threadStackCount = threads;
    }
    // Without `preallocate` the loop does nothing, and a thread's buffers wait for a call of
    // `ensureThreadBuffers`.
    for (int thread = 0; tree.preallocate && thread < threads; ++thread)
        if (!ensureThreadBuffers(tree, thread)) return false;
    return true;
}

bool takeRecords(QNDTree& tree) {
    if (!newArray(tree.primitives, static_cast<size_t>(tree.records.count()))) return false;
    // `buildCount` doubles as the write position, so it must be zero on entry for the copies to
    // fit the new array.
    tree.records.forEach([&](const PrimitiveRecord& record) { tree.primitives[tree.buildCount++] = record; });
    tree.records.clear();
    return true;
}

/// Makes `subtree` the hierarchy over `run`, whose box is `bounds`. `split(run, bounds)` is one of splits.h.
/// A node's boxes for its children are widened by `margin`.
template <typename Split>
bool buildRange(QNDTree& tree, NodeRef& subtree, RecordRun run, const Box& bounds, int depth, float margin,
                Split split) {
    // At the depth limit the split is not even tried, and the run becomes a leaf however long it
    // is. Otherwise the split returns the size of the first part: 4 out of 10 records leaves 6 for
    // the second child, and 0 asks for a leaf.
    const size_t firstCount = depth < tree.maxDepth ? split(run, bounds) : 0;
    if (firstCount == 0) {
        subtree =
            NodeRef(static_cast<int32_t>(run.data() - tree.primitives), static_cast<int32_t>(run.size()));
        // Every finished path ends in a leaf, so recording the depth here is enough.
        tree.depth = std::max(tree.depth, depth);
        return true;
    }

    QNDTree::Node* node = tree.nodes.allocate();
    if (!node) return false;
    subtree = NodeRef(node);
    for (const int side : {0, 1}) {
        const RecordRun part = side == 0 ? run.first(firstCount) : run.subspan(firstCount);
        const Box box = boundsOf(part);
        // Only the stored box is widened. The recursion gets the exact one, so margins do not add
        // up from level to level and split decisions see the true areas.
        node->boxes[side] = box.widened(margin);
        if (!buildRange(tree, node->children[side], part, box, depth + 1, margin, split)) return false;
    }
    return true;
}

bool buildHierarchy(QNDTree& tree) {
    constexpr float planeSplitMargin = 1e-4f;

    const RecordRun all(tree.primitives, static_cast<size_t>(tree.buildCount));
    const auto buildWith = [&](float margin, auto split) {
        return buildRange(tree, tree.root, all, boundsOf(all), 1, margin, split);
    };
    tree.depth = 1;
    switch (tree.buildMode) {
    case BuildMode::binned:
    case BuildMode::binnedAlias: return buildWith(planeSplitMargin, splitBinned);
    case BuildMode::midpoint:
        return buildWith(planeSplitMargin, [](RecordRun run, const Box&) { return splitAtMidpoint(run); });
    case BuildMode::morton: {
        const bool done =
            sortAlongMortonCurve(tree) && buildWith(0.0f, [&](RecordRun run, const Box& bounds) {
                // The codes lie in the same order as the records, so a run's offset in the array
                // also finds its codes. This split moves no records, which keeps the two in step.
                return splitByMortonCode(run, bounds, tree.mortonCodes + (run.data() - all.data()));
            });
        // The codes serve the build alone, and are freed whether it succeeded or not.
        RuxUtils::heapFree(std::exchange(tree.mortonCodes, nullptr));
        return done;
    }
    }
    return true;
}

// Must follow the hierarchy, because it keeps pointers to array elements and splitting moves
// records between them. Records without an owner are left out; those of one owner end up side by
// side.
bool sortRecordsByOwner(QNDTree& tree) {
    for (PrimitiveRecord& record : RecordRun(tree.primitives, static_cast<size_t>(tree.buildCount)))
        if (record.owner && !tree.ownedRecords.append(&record)) return false;
    quicksortBy(std::span<PrimitiveRecord*>(tree.ownedRecords),
                [](const PrimitiveRecord* record) { return reinterpret_cast<uintptr_t>(record->owner); });
    return true;
}

bool build(QNDTree& tree) {
    chooseResultLimits(tree);
    if (!prepareThreads(tree)) return false;
    // An empty tree counts as built, with its limits and thread arrays in place.
    if (tree.records.count() == 0) return true;
    if (!takeRecords(tree) || !buildHierarchy(tree) || !sortRecordsByOwner(tree)) return false;
    if (tree.dumpPath) dumpTreeToOBJ(tree, tree.dumpPath);
    return true;
}

} // namespace

bool ensureBuilt(QNDTree& tree) {
    if (tree.built) return true;
    const RuxUtils::CriticalSectionLock guard(tree.lock);
    // A thread that waited for the lock may find the work done, or failed; a failed build is not
    // tried again.
    if (tree.built || tree.failed) return tree.built;
    if (!build(tree)) {
        tree.failed = true;
        tree.release();
        return false;
    }
    tree.builtBounds = tree.bounds;
    // Set last, since a thread that sees it skips the lock and uses the tree at once.
    tree.built = true;
    return true;
}

bool ensureThreadBuffers(QNDTree& tree, int thread) {
    // The range check comes first because it guards the indexing of both arrays, which
    // `prepareThreads` gives the same size.
    return thread < tree.results.count() && tree.results[thread].setExactSize(tree.resultCapacity) &&
           tree.visitedBits[thread].setExactSize(tree.visitedWords);
}

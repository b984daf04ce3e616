/*
 * Answers ray queries by running the tree's traversal with a collector that gains one entry for
 * each volume met. The shared path makes sure that the tree is built, finds buffers and a stack
 * for the thread, runs one of two searches, then clears the visited bits and cuts the answer to
 * the limit. One search covers the whole range at once, the other advances in windows. The plain
 * yes-or-no query uses no collector.
 */
#include "render/volume/tree/queries.h"

#include "render/volume/tree/build.h"
#include "render/volume/tree/quicksort.h"
#include "render/volume/tree/traversal.h"

#include <optional>

namespace {

void sortEntriesByNear(std::span<VolumeShaderBBoxIntersectEntry> entries) {
    quicksortBy(entries, [](const VolumeOnRay& entry) { return entry.ray.tMin; });
}

bool searchWholeRay(QNDTree& tree, QNDTree::Query& query) {
    return runQuery(tree, query, query.collector->tMin, query.collector->tMax) != QueryResult::outOfMemory;
}

/// Windows grow while they leave room in the buffer, and shrink and start again when they fill it.
bool searchByWindows(QNDTree& tree, QNDTree::Query& query) {
    // With a passage from 0 to 16 the first window is 1 long and the next ones 2.01 and about
    // 4.04, as long as the buffer does not fill.
    constexpr float firstShare = 1.0f / 16.0f, growth = 2.01f, shortestWindow = 1e-6f;

    QNDTree::Collector& collector = *query.collector;
    query.mint = collector.tMin;
    query.maxt = std::min(collector.tMax, largeFloat);
    // The passage is cut to `mint` and `maxt`, so both have to be set first.
    const auto [entry, exit] = query.passageThrough(tree.builtBounds);
    // Missing the bounds is an empty answer and not a shortage of memory, hence true.
    if (!(entry < exit)) return true;

    const auto limit = static_cast<size_t>(tree.resultLimit);
    float start = entry - shortestWindow;
    float window = std::max(shortestWindow, (exit - entry) * firstShare);
    for (size_t kept = 0; kept < limit && start < exit;) {
        if (runQuery(tree, query, start, start + window) == QueryResult::outOfMemory) return false;
        // A full buffer may have turned volumes away, so only a window that leaves room counts as
        // finished. A volume that reaches into the next window is not added twice, because its
        // visited bit stays set.
        if (!collector.isFull()) {
            kept = collector.entries().size();
            start += window;
            window *= growth;
            continue;
        }
        // The share of this window's gain that is still needed. With a limit of 100, 40 kept and
        // 128 in the full buffer it is 60 / 88, about 0.68, and the window shrinks to about 0.34
        // of its length.
        const float wantedShare =
            static_cast<float>(limit - kept) / static_cast<float>(collector.entries().size() - kept);
        const float shrunk = std::max(shortestWindow, window * 0.5f * wantedShare);
        // More volumes begin at one distance than the buffer holds.
        if (window <= shortestWindow || start + shrunk == start) break;
        window = shrunk;
        // Also clears the visited bits of the dropped entries; otherwise the shorter window, which
        // begins at the same `start`, would pass over those volumes.
        collector.rollBack(kept);
    }
    return true;
}

/// The thread's entry buffer and visited bits in the tree, or else the finder's own. Empty when memory is
/// short; buffers that the tree could not make fail the tree.
std::optional<QNDTree::Collector> collectorFor(QNDTree& tree, QNDVolumeFinder::OwnBuffers& own,
                                               int32_t thread, float tMin, float tMax) {
    if (thread < tree.results.count()) {
        if (!ensureThreadBuffers(tree, thread)) {
            tree.failed = true;
            return std::nullopt;
        }
        return std::optional<QNDTree::Collector>(std::in_place, tree.results[thread],
                                                 tree.visitedBits[thread].data(), tMin, tMax);
    }
    if (!own.results.setExactSize(tree.resultCapacity) || !own.visitedBits.setExactSize(tree.visitedWords))
        return std::nullopt;
    return std::optional<QNDTree::Collector>(std::in_place, own.results, own.visitedBits.data(), tMin, tMax);
}

/// False when the query's thread has no stack in the tree and memory for one of the finder's own is short.
bool lendStack(QNDTree& tree, QNDVolumeFinder::OwnBuffers& own, QNDTree::Query& query) {
    // An empty tree needs no stack, since `runQuery` returns a miss before it looks for one.
    if (query.thread < tree.threadStackCount || tree.root.isEmpty()) return true;
    if (!own.stack.setExactSize(static_cast<int>(stackLength(tree)))) return false;
    query.ownStack = own.stack.data();
    return true;
}

} // namespace

// The returned span lies in the thread's buffer, so the next query that uses this buffer
// overwrites it.
QNDVolumeFinder::Entries QNDVolumeFinder::collect(QNDTree::Query query, float tMin, float tMax,
                                                  Search search) {
    if (!ensureBuilt(tree) || (tree.failed && !tree.preallocate)) return {};
    std::optional<QNDTree::Collector> collector = collectorFor(tree, own, query.thread, tMin, tMax);
    if (!collector || !lendStack(tree, own, query)) return {};

    query.collector = &*collector;
    const Entries found = search(tree, query) ? collector->entries() : Entries();
    // The bits must be zero again for the next query with these buffers, also after a failed
    // search. `found` was taken before and keeps its length.
    collector->rollBack(0);

    const auto limit = static_cast<size_t>(tree.resultLimit);
    // Up to the limit the entries stay in the order in which they were met; sorting is done only
    // to choose the nearest.
    if (found.size() <= limit) return found;
    sortEntriesByNear(found);
    return found.first(limit);
}

std::span<const VolumeOnRay> QNDVolumeFinder::findVolumesOnRay(const Vector& origin, const Vector& direction,
                                                               float tMin, float tMax, int threadIndex) {
    return collect({origin, direction, threadIndex}, tMin, tMax, searchWholeRay);
}

std::span<const VolumeOnRay> QNDVolumeFinder::findVolumesOnRayLarge(const Vector& origin,
                                                                    const Vector& direction, float tMin,
                                                                    float tMax, int threadIndex) {
    return collect({origin, direction, threadIndex}, tMin, tMax, searchByWindows);
}

bool QNDVolumeFinder::queryRay(const Vector& origin, const Vector& direction, float tMin, float tMax,
                               int threadIndex) {
    QNDTree::Query query(origin, direction, threadIndex);
    query.anyHit = true;
    // False covers a tree that could not be built and a shortage of memory as well as a miss.
    return ensureBuilt(tree) && lendStack(tree, own, query) &&
           runQuery(tree, query, tMin, tMax) == QueryResult::hit;
}

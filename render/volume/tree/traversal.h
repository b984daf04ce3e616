#pragma once

#include "platform/simulator/qnd_tree.h"

/// Gathers the volumes that one query meets, each once, in its thread's buffers.
class QNDTree::Collector {
public:
    /// Of the words of `visitedBits`, which hold a bit for each primitive.
    static constexpr int32_t bitsPerWord = 64;

    Collector(std::span<VolumeShaderBBoxIntersectEntry> buffer, uint64_t* visitedBits, float tMin, float tMax)
        : tMin(tMin), tMax(tMax), buffer(buffer), visitedBits(visitedBits) {}

    std::span<VolumeShaderBBoxIntersectEntry> entries() const { return buffer.first(count); }
    bool isFull() const { return count == buffer.size(); }
    bool holds(int32_t number) const { return visitedBits[number / bitsPerWord] & bitOf(number); }

    void add(const VolumeShaderBBoxIntersectEntry& entry) {
        visitedBits[entry.primitiveIndex / bitsPerWord] |= bitOf(entry.primitiveIndex);
        buffer[count++] = entry;
    }

    /// Forgets all but the first `kept` entries. The others stay readable until the next `add`.
    void rollBack(size_t kept) {
        while (count > kept) {
            const int32_t number = buffer[--count].primitiveIndex;
            visitedBits[number / bitsPerWord] &= ~bitOf(number);
        }
    }

    /// The range of the whole query, to which the entries' rays are cut.
    const float tMin, tMax;

private:
    static uint64_t bitOf(int32_t number) { return uint64_t{1} << number % bitsPerWord; }

    std::span<VolumeShaderBBoxIntersectEntry> buffer;
    uint64_t* visitedBits;
    size_t count = 0;
};

/// A world ray on its way through the tree.
struct QNDTree::Query : RuxUtils::RSRay {
    Query(const Vector& from, const Vector& along, int thread);

    /// Where the range from `mint` to `maxt` enters `box`, and where it leaves it.
    struct Passage {
        /// Allows for rounding.
        bool exists() const { return exit * roundingMargin >= entry; }
        float entry, exit;
    };
    Passage passageThrough(const Box& box) const;

    /// Ends the search: no box lies in the range that this leaves.
    void moveBeyondEverything() {
        hitDistance = maxt = largeFloat;
        constexpr float beyondEveryBox = largeFloat / 10.0f;
        mint = beyondEveryBox;
    }

    Vector inverseDirection;
    int32_t thread;
    /// Null unless the query collects volumes.
    Collector* collector = nullptr;
    /// Any hit will do, not only the nearest.
    bool anyHit = false;
    /// The owner of the last hit, while it has to stay loaded.
    PrimitiveOwner* heldOwner = nullptr;
    /// For a thread that the tree has no stack for: one of `stackLength` entries, or null.
    StackEntry* ownStack = nullptr;
};

enum class QueryResult { miss, hit, outOfMemory };

/// The entries of a traversal stack of the tree as it is built.
size_t stackLength(const QNDTree& tree);

/// Tests the primitives of a built tree that lie along the query between `tMin` and `tMax`, nearer ones
/// first. A thread below the tree's `threadStackCount` uses its stack in the tree, whose allocation failing
/// fails the tree; any other uses the query's `ownStack`.
QueryResult runQuery(QNDTree& tree, QNDTree::Query& query, float tMin, float tMax);

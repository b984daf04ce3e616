/*
 * Sorts the tree's records along a Morton curve and divides runs of them by their codes. The sort
 * must come first: it leaves records and codes in matching order, so that a split is just a binary
 * search.
 */
#include "render/volume/tree/quicksort.h"
#include "render/volume/tree/splits.h"

#include <bit>

namespace {

constexpr int bitsPerAxis = 21;

// Interleaves the axes' cell numbers, x lowest: cells 3, 0 and 1 give 9 + 0 + 4 = 13.
uint64_t mortonCode(const Vector& center, const Box& centroids) {
    constexpr float cells = 1 << bitsPerAxis;

    uint64_t code = 0;
    for (int axis = 0; axis < 3; ++axis) {
        // An axis without extent gives NaN here, and so cell 0.
        const float place = (center[axis] - centroids.pmin[axis]) * (1.0f / centroids.size()[axis]);
        // The highest centre lands on `cells` itself and is clamped into the last cell.
        const auto cell = static_cast<uint64_t>(clampOrLow(place * cells, 0.0f, cells - 1.0f));
        for (int bit = 0; bit < bitsPerAxis; ++bit) code |= (cell >> bit & 1) << (3 * bit + axis);
    }
    return code;
}

struct MortonPair {
    uint64_t code;
    PrimitiveRecord record;
};

void sortMortonPairs(std::span<MortonPair> pairs) {
    quicksortBy(pairs, [](const MortonPair& pair) { return pair.code; });
}

} // namespace

bool sortAlongMortonCurve(QNDTree& tree) {
    const RecordRun all(tree.primitives, static_cast<size_t>(tree.buildCount));
    OwnedArray<MortonPair> pairs;
    if (!pairs.allocate(all.size()) || !newArray(tree.mortonCodes, all.size())) return false;

    const Box centroids = centroidBoundsOf(all);
    for (size_t i = 0; i < all.size(); ++i) pairs[i] = {mortonCode(all[i].box.center(), centroids), all[i]};
    sortMortonPairs(pairs.span());
    for (size_t i = 0; i < all.size(); ++i) {
        tree.mortonCodes[i] = pairs[i].code;
        all[i] = pairs[i].record;
    }
    return true;
}

size_t splitByMortonCode(RecordRun run, const Box& bounds, const uint64_t* codes) {
    // The highest bit in which the sorted codes differ. For 9, 11, 12 and 14 it is 4, which 12 is
    // the first to have, so the first part gets 2 records. Equal codes give 0, and a leaf.
    const uint64_t bit = std::bit_floor(codes[0] ^ codes[run.size() - 1]);
    if (bit == 0 || makesLeaf(run, bounds)) return 0;
    return static_cast<size_t>(
        std::partition_point(codes, codes + run.size(), [bit](uint64_t code) { return !(code & bit); }) -
        codes);
}

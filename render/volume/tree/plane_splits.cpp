#include "render/volume/tree/splits.h"

#include <array>
#include <cfloat>

namespace {

constexpr int maxBins = 64;

/// Half the surface area.
float areaOf(const Box& box) {
    const Vector d = box.size();
    return box.isEmpty() ? 0.0f : d.x * (d.y + d.z) + d.y * d.z;
}

/// Whether a float can tell positions between `a` and `b` apart.
bool isSignificantSpan(float a, float b) {
    constexpr int mantissaBits = 23;

    const float span = std::abs(a - b);
    if (!(span > 0.0f)) return false;
    int sizeExponent = 0, spanExponent = 0;
    std::frexp(std::max(std::abs(a), std::abs(b)), &sizeExponent);
    const float spanMantissa = std::frexp(span, &spanExponent);
    return sizeExponent - spanExponent < mantissaBits || spanMantissa > 0.5f;
}

/// Moves the records whose centres lie below the plane to the front. A plane that separates none gives 0.
size_t partitionAt(RecordRun run, int axis, float plane) {
    const auto upper = std::partition(run.begin(), run.end(), [=](const PrimitiveRecord& record) {
        return record.box.center()[axis] < plane;
    });
    return upper == run.end() ? 0 : static_cast<size_t>(upper - run.begin());
}

struct Bin {
    void add(const Bin& other) {
        box.grow(other.box);
        count += other.count;
    }
    float cost() const { return std::sqrt(static_cast<float>(count)) * areaOf(box); }

    Box box = Box::empty();
    int count = 0;
};

/// For each j from 1, the cost of dividing an axis's bins between j - 1 and j.
using SplitCosts = std::array<float, maxBins>;

SplitCosts costsAlong(int axis, RecordRun run, const Box& centroids, int binCount) {
    SplitCosts costs;
    costs.fill(INFINITY);
    const float low = centroids.pmin[axis], high = centroids.pmax[axis];
    if (!isSignificantSpan(high, low)) return costs;

    Bin bins[maxBins];
    const float scale = static_cast<float>(binCount) / (high - low);
    for (const PrimitiveRecord& record : run) {
        const float place =
            clampOrLow((record.box.center()[axis] - low) * scale, 0.0f, static_cast<float>(binCount - 1));
        bins[static_cast<int>(place)].add({record.box, 1});
    }

    Bin left, right;
    for (int j = 1; j < binCount; ++j) {
        left.add(bins[j - 1]);
        costs[j] = left.cost();
    }
    for (int j = binCount - 1; j > 0; --j) {
        right.add(bins[j]);
        costs[j] += right.cost();
    }
    return costs;
}

struct BinSplit {
    int axis;
    /// The first bin of the second child; 0 when there is no split.
    int bin;
};

/// Of equal costs, the one nearest the middle of 64 bins wins.
BinSplit evaluateBinSplits(RecordRun run, const Box& centroids, int binCount) {
    const SplitCosts costs[3] = {costsAlong(0, run, centroids, binCount),
                                 costsAlong(1, run, centroids, binCount),
                                 costsAlong(2, run, centroids, binCount)};
    BinSplit best{};
    float bestCost = FLT_MAX;
    for (int j = 1; j < binCount; ++j) {
        for (int axis = 0; axis < 3; ++axis) {
            const float cost = costs[axis][j];
            if (cost < bestCost || (cost == bestCost && j <= maxBins / 2)) {
                bestCost = cost;
                best = {axis, j};
            }
        }
    }
    return best;
}

} // namespace

Box boundsOf(RecordRun run) {
    Box bounds = Box::empty();
    for (const PrimitiveRecord& record : run) bounds.grow(record.box);
    return bounds;
}

Box centroidBoundsOf(RecordRun run) {
    Box bounds = Box::empty();
    for (const PrimitiveRecord& record : run) bounds.grow(record.box.center());
    return bounds;
}

bool makesLeaf(RecordRun run, const Box& bounds) {
    constexpr int longestLeaf = 8;

    const auto count = std::ssize(run);
    if (count <= 2 || count > longestLeaf) return count == 1;
    float summedArea = 0.0f;
    for (const PrimitiveRecord& record : run) summedArea += areaOf(record.box);
    const float area = areaOf(bounds);
    const int64_t overlap = area > 0.0f ? saturateToInt(summedArea / area) : 0;
    // Boxes that overlap much are not worth dividing: the run stays whole while it holds fewer than a few
    // boxes more than their overlap, rounded up to even.
    constexpr int64_t smallRun = 4, fewForSmallRun = 2, fewForLargerRun = 4;
    const int64_t few = count <= smallRun ? fewForSmallRun : fewForLargerRun;
    return count < few + overlap + overlap % 2;
}

size_t splitBinned(RecordRun run, const Box& bounds) {
    if (makesLeaf(run, bounds)) return 0;
    const Box centroids = centroidBoundsOf(run);
    const int binCount = std::min(maxBins, static_cast<int>(static_cast<double>(run.size()) * 0.05 + 4.0));
    const auto [axis, bin] = evaluateBinSplits(run, centroids, binCount);
    if (bin == 0) return 0;
    return partitionAt(run, axis,
                       centroids.pmin[axis] +
                           static_cast<float>(bin) * centroids.size()[axis] / static_cast<float>(binCount));
}

size_t splitAtMidpoint(RecordRun run) {
    const Box centroids = centroidBoundsOf(run);
    const int axis = centroids.longestAxis();
    if (!isSignificantSpan(centroids.pmax[axis], centroids.pmin[axis])) return 0;
    return partitionAt(run, axis, centroids.center()[axis]);
}

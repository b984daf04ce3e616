#pragma once

#include <array>
#include <atomic>
#include <cstdint>

/// A diagnostic count that render threads share, kept apart for shadow rays and the others. Each thread adds
/// in a cache line of its own, since a ray may count dozens of times.
class RayStatistic {
public:
    /// What both counts hold until a tree has been built.
    static constexpr uint32_t notCounted = UINT32_MAX;

    RayStatistic() { shares[0].shadow = shares[0].direct = notCounted; }

    void add(int32_t thread, bool shadingRay, uint32_t amount) {
        Share& share = shares[static_cast<uint32_t>(thread) % shares.size()];
        (shadingRay ? share.direct : share.shadow).fetch_add(amount, std::memory_order_relaxed);
    }
    void reset() {
        for (Share& share : shares) share.shadow = share.direct = 0;
    }

    uint32_t shadow() const { return total(&Share::shadow); }
    uint32_t direct() const { return total(&Share::direct); }

private:
    struct Share {
        /// Keeps the counts out of the line of whatever lies before them, wherever the heap puts them.
        char gap[64]{};
        std::atomic<uint32_t> shadow = 0;
        std::atomic<uint32_t> direct = 0;
    };

    uint32_t total(std::atomic<uint32_t> Share::*count) const {
        uint32_t sum = 0;
        for (const Share& share : shares) sum += (share.*count).load(std::memory_order_relaxed);
        return sum;
    }

    std::array<Share, 64> shares;
};

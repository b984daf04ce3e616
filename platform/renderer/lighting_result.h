#pragma once

#include "foundation/ruxutils/math/color.h"

#include <bit>
#include <utility>

namespace RuxUtils {

/// Where the colours of a `LightingResult` come from. It is thread-safe and outlives every shader.
class LightingResultsAllocator {
public:
    static constexpr int32_t resultCount = 64;

    /// Room for `resultCount` colours; null when memory ran out.
    virtual Color* newLightingResults() = 0;
    virtual void deleteLightingResult(Color* results) = 0;

protected:
    ~LightingResultsAllocator() = default;
};

/// Light kept apart by light select. The colours are allocated on first use and kept until destruction;
/// when they cannot be had the result stays empty.
class LightingResult {
public:
    /// One bit for each light select that `add` accepts.
    uint64_t wanted = ~uint64_t{0};

    LightingResult() = default;
    LightingResult(const LightingResult& other) : wanted(other.wanted), allocator(other.allocator) {
        add(other, Color(1.0f));
    }
    LightingResult(LightingResult&& other) noexcept { swap(other); }
    LightingResult& operator=(LightingResult other) noexcept {
        swap(other);
        return *this;
    }
    ~LightingResult() {
        if (results) allocator->deleteLightingResult(results);
    }

    bool empty() const { return filled == 0; }
    /// Black for a light select that has received nothing.
    Color operator[](int32_t select) const { return filled & bitOf(select) ? results[select] : Color{}; }

    void clear() { filled = 0; }
    /// Empties the result. Should it have no colours yet, they will come from `source`.
    void restart(LightingResultsAllocator* source) {
        clear();
        if (!results) allocator = source;
    }

    void add(int32_t select, const Color& light) {
        const uint64_t bit = bitOf(select) & wanted;
        if (!bit) return;
        if (!results && allocator) results = allocator->newLightingResults();
        if (!results) return;
        results[select] = filled & bit ? results[select] + light : light;
        filled |= bit;
    }
    void add(const LightingResult& other, const Color& weight) {
        other.forEachFilled([&](int32_t select) { add(select, other.results[select] * weight); });
    }
    void scale(float factor) {
        forEachFilled([&](int32_t select) { results[select] *= factor; });
    }

    /// The light select's bit in `wanted`; 0 for an index that has none.
    static uint64_t bitOf(int32_t select) {
        return select >= 0 && select < LightingResultsAllocator::resultCount ? uint64_t{1} << select : 0;
    }

private:
    template <typename Visitor>
    void forEachFilled(Visitor visit) const {
        for (uint64_t rest = filled; rest; rest &= rest - 1) visit(std::countr_zero(rest));
    }
    void swap(LightingResult& other) {
        std::swap(wanted, other.wanted);
        std::swap(filled, other.filled);
        std::swap(allocator, other.allocator);
        std::swap(results, other.results);
    }

    uint64_t filled = 0;
    LightingResultsAllocator* allocator = nullptr;
    Color* results = nullptr;
};

} // namespace RuxUtils

#include "cache/process/smoothing_noise.h"

#include <bit>

namespace {

/// The sine of a whole number of radians below 2^48. Not every C runtime reduces so large an angle
/// exactly, and the noise feeds on the result's bits.
double sineOfInteger(int64_t radians) {
    // 2^64 / (2 pi), split at its point; the product wraps at whole turns.
    constexpr uint64_t unitsPerRadian = 0x28BE60DB9391054A;
    constexpr double unitsPerRadianFraction = 0.4962438318155379;
    const auto carry = static_cast<int64_t>(static_cast<double>(radians) * unitsPerRadianFraction);
    const auto angle =
        static_cast<int64_t>(static_cast<uint64_t>(radians) * unitsPerRadian + static_cast<uint64_t>(carry));
    return std::sin(static_cast<double>(angle) * (std::numbers::pi * 0x1p-63));
}

/// One step of a linear congruential generator whose state has 48 bits.
uint64_t advance(uint64_t state) {
    constexpr uint64_t multiplier = 25214903917u, increment = 11u;
    return state * multiplier + increment;
}

/// Adds the upper half of the bits of a sine of the state to it.
uint64_t stir(uint64_t state) {
    const double sine = sineOfInteger(static_cast<int64_t>(state) >> 16);
    return state + (std::bit_cast<uint64_t>(sine) >> 32);
}

/// In [0, 1).
double noiseAt(const Vector& p) {
    constexpr uint64_t low48Bits = (uint64_t{1} << 48) - 1;
    constexpr Vector seedWeights{79367.0f, 13757.0f, 609221.0f};
    constexpr int stirRounds = 3;
    // The noise is the top 30 of the state's 48 bits.
    constexpr int droppedBits = 18;
    constexpr double perUnit = 0x1p-30;

    const int64_t seed = toIntOrLowest(p.y * seedWeights.y + p.x * seedWeights.x + p.z * seedWeights.z);
    uint64_t state = advance(static_cast<uint64_t>(seed));
    for (int round = 0; round < stirRounds; ++round) state = advance(stir(state) & low48Bits);
    return static_cast<double>((stir(state) & low48Bits) >> droppedBits) * perUnit;
}

} // namespace

void SmoothingAddNoiseFunc::apply(float* value, int x, int y, int z) const {
    const double noise = noiseAt(cellToPosition.transformPoint(Vec3i(x, y, z).toVector()));
    *value *= 1.0f + amount * static_cast<float>(noise - 0.5);
}

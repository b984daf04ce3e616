#pragma once

#include <cstdint>

// Repeatable random numbers from a 32-bit seed. Renders depend on the exact bits.

/// The generator's step is seed * multiplier + increment, modulo 2^32.
inline constexpr uint32_t seedMultiplier = 1103515245u;
inline constexpr uint32_t seedIncrement = 12345u;

/// Stirs the bits of a word.
constexpr uint32_t scrambleBits(uint32_t x) {
    return (((x >> 16) ^ x) >> 7) ^ (((x << 3) ^ x) << 10) ^ x;
}

/// The seed of whatever `x` numbers, the same in every frame.
constexpr uint32_t particleHash(uint32_t x) {
    constexpr uint32_t hashOffset = 865315532u;
    return scrambleBits(x) * seedMultiplier - hashOffset;
}

/// One step of the generator.
constexpr uint32_t nextSeed(uint32_t seed) {
    return seed * seedMultiplier + seedIncrement;
}

/// The high half of `seed` below the high half of the next one. The generator's low bits repeat too soon.
constexpr uint32_t wellMixedWord(uint32_t seed) {
    constexpr uint32_t highHalf = 0xFFFF0000u;
    return (seed >> 16) | (nextSeed(seed) & highHalf);
}

/// A seed as a number in [0, 1).
constexpr double seedFraction(uint32_t seed) {
    return seed * 0x1p-32;
}

/// Steps the generator and returns its number in [0, 1).
constexpr double drawFraction(uint32_t& seed) {
    seed = nextSeed(seed);
    return seedFraction(seed);
}

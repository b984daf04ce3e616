#pragma once

#include "foundation/ruxutils/seeded_random.h"

#include <cstdint>
#include <cstring>

/// Replaces `*seed` with a hash of the data; its old value plays no part. Renders depend on the
/// exact bits: they seed the randomness of each particle.
inline void hashToSeed(uint32_t* seed, const void* data, int32_t byteCount) {
    constexpr uint32_t start = 0x4FA7218A;
    constexpr uint32_t inputOffset = 0x3453AC46;
    constexpr uint32_t resultOffset = 7;
    constexpr int32_t wordSize = sizeof(uint32_t);

    const auto spread = [](uint32_t b) { return ((((b << 7 ^ b) << 3) ^ b) << 10) ^ b; };
    uint32_t state = start;
    const auto absorb = [&](uint32_t input) {
        state ^= input + inputOffset;
        state ^= ((state >> 8 ^ state) >> 15) ^ ((state ^ state << 16) << 6);
    };

    const auto* bytes = static_cast<const unsigned char*>(data);
    int32_t at = 0;
    for (; byteCount - at >= wordSize; at += wordSize) {
        uint32_t word;
        std::memcpy(&word, bytes + at, wordSize);
        absorb(scrambleBits(word));
    }
    for (; at < byteCount; ++at) absorb(spread(bytes[at]));
    *seed = scrambleBits(state) + resultOffset;
}

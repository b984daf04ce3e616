/*
 * Implements the 48-bit linear congruential generator known from drand48.
 */
#include "platform/particles/random48.h"

void TP_Random48::srand48(int32_t seed) {
    // The detour over uint32_t keeps a negative seed from filling the bits above the 48.
    state = uint64_t{static_cast<uint32_t>(seed)} << 16 | 0x330E;
}

double TP_Random48::drand48() {
    constexpr uint64_t low48Bits = (uint64_t{1} << 48) - 1;
    state = (state * 0x5DEECE66D + 0xB) & low48Bits;
    return static_cast<double>(static_cast<int64_t>(state)) * 0x1p-48;
}

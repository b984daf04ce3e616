#include "volume/lighting/illuminator.h"

#include "foundation/ruxutils/seeded_random.h"

#include <cstdint>

float Illuminator::getRandom() {
    // Scaled down a little so that rounding to float never gives 1.
    constexpr float belowOne = 0.999999f;
    seed = nextSeed(seed);
    return static_cast<float>(seed / double(UINT32_MAX)) * belowOne;
}

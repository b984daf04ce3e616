#include "volume/lighting/illuminator.h"

#include "foundation/ruxutils/seeded_random.h"

float Illuminator::getRandom() {
    seed = nextSeed(seed);
    return static_cast<float>(seed / 4294967295.0) * 0.999999f;
}

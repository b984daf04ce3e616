#include "volume/lighting/illuminator.h"

float Illuminator::getRandom() {
    seed = seed * 1103515245u + 12345u;
    return static_cast<float>(seed / 4294967295.0) * 0.999999f;
}

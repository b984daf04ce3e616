#pragma once

#include <cstdint>

/// The POSIX 48-bit generator, with a state of its own.
class TP_Random48 {
public:
    void srand48(int32_t seed);
    /// In [0, 1).
    double drand48();

private:
    uint64_t state = 0;
};

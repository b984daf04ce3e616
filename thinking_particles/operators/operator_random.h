#pragma once

#include "platform/particles/random48.h"

#include <utility>

/// An operator's own random numbers, which start again with each run of the simulation.
class OperatorRandom {
public:
    void restart() { reseedPending = true; }

    /// Calls `readSeed()` only when the numbers have to start again.
    template <typename ReadSeed>
    void seedIfPending(ReadSeed readSeed) {
        if (std::exchange(reseedPending, false)) random.srand48(readSeed());
    }

    /// In [0, 1).
    double draw() { return random.drand48(); }

    /// `value`, less a random share of up to `variation` of it.
    double vary(double value, float variation) { return value - draw() * variation * value; }

private:
    TP_Random48 random;
    bool reseedPending = true;
};

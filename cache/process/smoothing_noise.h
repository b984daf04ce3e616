#pragma once

#include "foundation/zorutils/vocabulary.h"

/// Multiplies cells by a factor in [1 - amount / 2, 1 + amount / 2) that depends on their position alone.
struct SmoothingAddNoiseFunc {
    static constexpr const char* name = "SmoothingAddNoiseFunc";

    float amount;
    Transform cellToPosition;

    void apply(float* value, int x, int y, int z) const;
};

#pragma once

#include "foundation/zorutils/vocabulary.h"

/// One of the point lights that stand for a fire, in world space.
struct FireLightProps {
    Color color;
    Vector position;
    /// The light's radius.
    float size;
};
static_assert(sizeof(FireLightProps) == 28);

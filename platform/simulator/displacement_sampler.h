#pragma once

#include "foundation/zorutils/vocabulary.h"

/// The main plug-in's displacement of the liquid's surface, which carries the particles on it along.
class DisplacementSampler {
public:
    virtual ~DisplacementSampler() = default;

    /// The point and the result are in the sampler's space. A negative `filterSize` asks for no filtering.
    /// Jobs call it at once, each with its own `thread`.
    virtual Vector getDisplacement(int32_t verticalAxis, const Vector& point, float filterSize,
                                   int32_t thread) = 0;

    Transform worldToSampler = Transform::identity();
    uint8_t reserved[9] = {};
    /// It lies where the main plug-in's record has its switch.
    bool displacementOn = false;
    /// For vectors: its offset plays no part.
    Transform samplerToWorld = Transform::identity();
};
static_assert(offsetof(DisplacementSampler, displacementOn) == 65);

#pragma once

#include "foundation/zorutils/vocabulary.h"

// What the procedural caches are made of. Each noise has its largest features about one unit apart.

namespace standin {

/// Smooth, and mostly between -0.5 and 0.5. Each octave is twice as fine and half as strong as the last.
float fractalNoise(const Vector& p, int octaves);
/// Three unrelated fractal noises.
Vector vectorNoise(const Vector& p, int octaves);
/// Swirls of about unit speed that neither gather nor spread what they carry.
Vector curlNoise(const Vector& p, int octaves);
/// Round bulges that carry smaller ones, like a cauliflower: about 1 on top and 0 in the creases.
float billows(const Vector& p, int octaves);

/// Eases from 0 at `from` to 1 at `to`, which may be the smaller.
inline float smoothStep(float from, float to, float value) {
    const float t = clampOrLow((value - from) / (to - from), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

} // namespace standin

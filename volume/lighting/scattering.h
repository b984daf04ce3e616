#pragma once

// How far light gets into smoke that scatters it, in one colour channel. A depth is a sum of opacities.
#include "volume/fast_math.h"

/// Above this albedo smoke is taken to absorb nothing.
inline constexpr float whiteAlbedo = 0.99f;

/// The share of the light that reaches `depth`: from exp(-depth) in black smoke to 1 / (depth + 1) in white.
inline float scatteredTransmittance(float depth, float albedo) {
    constexpr float fullyAbsorbed = 12.0f;
    if (albedo > whiteAlbedo) return 1.0f / (depth + 1.0f);
    const float absorbed = depth * (1.0f - albedo);
    return absorbed < fullyAbsorbed ? (1.0f - albedo) / (fastExp(absorbed) - albedo) : 0.0f;
}

/// The depth at which `scatteredTransmittance` has fallen to `share`.
inline float scatteringDepth(float share, float albedo) {
    if (albedo > whiteAlbedo) return 1.0f / share - 1.0f;
    return std::log((1.0f - albedo) / share + albedo) / (1.0f - albedo);
}

#pragma once

// The three ways to integrate an atmospheric ray. Each uses up the builder's segments.
#include "volume/march/segment_builder.h"

/// No loop over steps runs longer than this, whatever a shader's march does.
inline constexpr int maxIntegrationSteps = 1'000'000;

/// The light that volumes send along a ray, and how much they hide of what is behind them.
struct ShadedRay {
    Color color{};
    Color opacity{};
};

/// Composites every step of every segment, from front to back. The illuminator's channels receive their sums.
ShadedRay Shade(const SegmentBuilder& segments, Illuminator& illuminator, float time);

/// Shades only the steps at which the transparency falls past one of `samples` evenly spaced levels.
ShadedRay ShadeSampled(const SegmentBuilder& segments, Illuminator& illuminator, float time, int samples);

/// The opacity alone. `ownShadow` says that the ray leads to a light of the fire itself.
Color ShadeAlpha(const SegmentBuilder& segments, Illuminator& illuminator, float time, bool ownShadow);

#pragma once

#include "volume/march/volume_finder.h"

class Illuminator;

/// Shades the stretch from `p0` to `p1`, in world space, through all of `shaders` together.
///
/// `inOutColour` holds what lies behind the volumes and receives what is seen through them. Without it the
/// ray is a shadow ray and only `outOpacity` is computed. `volumeTree` may be null. `ownShadow` says that
/// the shadow ray leads to a light of the fire itself. `power` is an exponent on the volumes' colour.
/// With `samples` above 0 the colour is the mean of that many randomly chosen steps.
///
/// Returns 0 when nothing was crossed; otherwise the number of segments, or 1 for a shadow ray.
int shadeAtmosphericRay(VolumeFinder* volumeTree, const Vector& p0, const Vector& p1, Color* inOutColour,
                        Color& outOpacity, Illuminator& illuminator, float time,
                        std::span<VolumeShader* const> shaders, bool ownShadow, float power, int samples);

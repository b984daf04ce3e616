/*
 * Cuts a ray through a set of volumes into segments and hands them to one of three integrators:
 * opacity alone for a shadow ray, sampled or full colour otherwise. The colour that comes back is
 * already weighted by opacity, so the background is dimmed by the transparency and the result is
 * added on top.
 */
#include "volume/march/atmospheric_ray.h"

#include "volume/march/integrators.h"

namespace {

/// Raises the volumes' own colour, as it is before their opacity weighs it, to `power`.
Color applyPower(const ShadedRay& shaded, float power) {
    Color color = shaded.color;
    if (power == 1.0f || shaded.opacity.sum() < faintestColorSum) return color;
    for (int channel = 0; channel < 3; ++channel) {
        const float opacity = shaded.opacity[channel];
        // A channel without opacity cannot be divided and keeps its colour. Colour 0.25 at opacity
        // 0.5 and power 2 becomes 0.5 * 0.5 * 0.5 = 0.125.
        if (opacity > 0.0f && color[channel] > 0.0f)
            color[channel] = std::pow(color[channel] / opacity, power) * opacity;
    }
    return color;
}

} // namespace

int shadeAtmosphericRay(VolumeFinder* volumeTree, const Vector& p0, const Vector& p1, Color* inOutColour,
                        Color& outOpacity, Illuminator& illuminator, float time,
                        std::span<VolumeShader* const> shaders, bool ownShadow, float power, int samples) {
    outOpacity = {};
    const RayPurpose colorPurpose = samples > 0 ? RayPurpose::sampledColor : RayPurpose::color;
    SegmentBuilder segments(inOutColour ? colorPurpose : RayPurpose::shadow, illuminator, volumeTree, time);
    segments.BuildSegments(shaders, p0, p1);
    // The background is left as it was, with an opacity of zero.
    if (segments.segmentCount() == 0) return 0;

    if (!inOutColour) {
        outOpacity = ShadeAlpha(segments, illuminator, time, ownShadow);
        return 1;
    }
    const ShadedRay shaded =
        samples > 0 ? ShadeSampled(segments, illuminator, time, samples) : Shade(segments, illuminator, time);
    outOpacity = shaded.opacity;
    *inOutColour = *inOutColour * transparencyOf(shaded.opacity) + applyPower(shaded, power);
    return segments.segmentCount();
}

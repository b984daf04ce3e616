/*
 * Works out how much of a light ray the volumes on its way hold back. `ShadeAlpha` feeds the ray's
 * segments to one `Shadow`, which marches each step by step and either multiplies up a
 * transmittance or sums a depth together with its colour. Only at the end does `opacity` turn both
 * into one result, so that scattering volumes act together and not one by one. A segment that
 * blocks the ray ends the work early.
 */
#include "foundation/zorutils/log.h"
#include "volume/lighting/scattering.h"
#include "volume/march/integrators.h"

namespace {

/// The shadow of all volumes on one ray. Those that approximate scattering add up to one medium.
class Shadow {
public:
    Shadow(Illuminator& illuminator, float time, bool selfShadow, bool ownShadow)
        : illuminator(illuminator), time(time), selfShadow(selfShadow), ownShadow(ownShadow) {}

    /// False when the segment blocks the ray.
    bool add(RaySegment& segment) {
        const VolumeShaderParams& params = segment.shader->params;
        const float strength = selfShadow ? 1.0f : params.shadStrength;
        // Under `approximate`, smoke scatters only for self-shadowing; for other shadows it merely
        // absorbs.
        const bool scatters = params.noScatter == Scattering::approximateWithShadows ||
                              (params.noScatter == Scattering::approximate && selfShadow);
        return scatters ? addScattering(segment, strength) : addAbsorbing(segment, strength);
    }

    Color opacity() const {
        Color passed = transmittance;
        if (depth.maxComponent() < negligible) return opacityOf(passed);
        for (int channel = 0; channel < 3; ++channel) {
            if (!(depth[channel] > 0.0f)) continue;
            // The mean colour, weighted by depth. A depth of 1 in black smoke and 1 in white give
            // depth 2 and albedo 0.5, so about 0.23 of the light passes, before the factor from
            // `incoming`. Channels without depth are skipped above, as they would divide by zero.
            const float albedo = albedoSum[channel] / depth[channel];
            passed[channel] *= incoming(albedo) * scatteredTransmittance(depth[channel], albedo);
        }
        return opacityOf(passed);
    }

private:
    static constexpr float negligible = 1e-12f;

    /// A point inside the volume also gets the outer light that is scattered back to it.
    float incoming(float albedo) const { return selfShadow && !ownShadow ? albedo + 1.0f : 1.0f; }

    /// The depth beyond which too little light is left to matter.
    Color blockingDepth(const VolumeShaderParams& params) const {
        constexpr float bottomless = 1e22f;
        // Without a threshold nothing blocks, and a division by a share of zero is avoided.
        if (params.stopTransp < negligible) return Color(bottomless);
        Color limit;
        for (int channel = 0; channel < 3; ++channel) {
            const float albedo = params.simpleColor[channel];
            // With a `stopTransp` of 0.01 and a factor of 1 from `incoming`, black smoke blocks at
            // ln(100), about 4.6, and white smoke at 1 / 0.01 - 1 = 99.
            limit[channel] = scatteringDepth(params.stopTransp / incoming(albedo), albedo);
        }
        return limit;
    }

    /// Calls `visit()` for each step. False as soon as it answers false.
    template <typename Visit>
    bool marchThrough(RaySegment& segment, Color* outDiffuse, Visit visit) {
        for (int step = 0; !segment.isFinished(); ++step) {
            if (step == maxIntegrationSteps) {
                logMessage("#::Shade - alpha cycle! pt:%f %f t:%f\n", illuminator.pixelX, illuminator.pixelY,
                           segment.t());
                // The ray then counts as unblocked, with what it has gathered so far.
                break;
            }
            if (segment.shader->marchRay(segment, illuminator, time, step == 0, outDiffuse) && !visit())
                return false;
        }
        return true;
    }

    bool addAbsorbing(RaySegment& segment, float strength) {
        Color passed(1.0f);
        const bool open = marchThrough(segment, nullptr, [&] {
            passed *= transparencyOf(segment.stepOpacity * strength);
            return !(passed.maxComponent() < segment.shader->params.stopTransp);
        });
        transmittance *= passed;
        return open;
    }

    bool addScattering(RaySegment& segment, float strength) {
        const VolumeShaderParams& params = segment.shader->params;
        const float reach = sqr(ownShadow ? params.transfOwn : params.transfExt);
        constexpr float shortestReach = 1e-6f;
        const float depthPerOpacity = reach > shortestReach ? 1.0f / reach : 0.0f;
        // Turned from depth back into opacity, so that each step can compare plain sums: with a
        // reach of 4, a limit of 99 becomes 396.
        const Color limit = blockingDepth(params) * reach;

        Color diffuse{};
        Color opacitySum{};
        const bool open = marchThrough(segment, &diffuse, [&] {
            const Color opacity = segment.stepOpacity * strength;
            albedoSum += diffuse * opacity * depthPerOpacity;
            opacitySum += opacity;
            // All three channels must be past their limits; while one still gets through, the
            // march goes on.
            return !((opacitySum - limit).minComponent() > 0.0f);
        });
        depth += opacitySum * depthPerOpacity;
        return open;
    }

    Illuminator& illuminator;
    const float time;
    const bool selfShadow;
    const bool ownShadow;
    /// Of the volumes that only absorb.
    Color transmittance{1.0f};
    /// Of those that scatter: their depth, and their diffuse colour summed over it.
    Color depth{};
    Color albedoSum{};
};

} // namespace

Color ShadeAlpha(const SegmentBuilder& segments, Illuminator& illuminator, float time, bool ownShadow) {
    illuminator.rayState.set(RayState::shadow);
    Shadow shadow(illuminator, time, segments.isSelfShadow(), ownShadow);
    for (RaySegment* segment = segments.firstSegment(); segment; segment = segment->next) {
        // A blocked ray is fully opaque whatever has been gathered, so the remaining segments need
        // no march.
        if (!shadow.add(*segment)) return Color(1.0f);
    }
    return shadow.opacity();
}

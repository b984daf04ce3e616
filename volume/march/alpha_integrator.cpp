#include "foundation/zorutils/log.h"
#include "volume/fast_math.h"
#include "volume/march/integrators.h"

namespace {

/// Above this albedo a medium is taken to absorb nothing.
constexpr float whiteAlbedo = 0.99f;

/// The light that gets through `depth` of a scattering medium, out of `incoming`.
float scatteredTransmittance(float depth, float albedo, float incoming) {
    constexpr float darkDepth = 12.0f;
    if (albedo > whiteAlbedo) return incoming / (depth + 1.0f);
    const float absorbed = depth * (1.0f - albedo);
    return absorbed >= darkDepth ? 0.0f : (1.0f - albedo) * incoming / (fastExp(absorbed) - albedo);
}

/// The depth at which `scatteredTransmittance` has fallen to `floor`.
float depthLimit(float floor, float albedo, float incoming) {
    if (floor < 1e-12f) return 1e22f;
    if (albedo > whiteAlbedo) return incoming / floor - 1.0f;
    return std::log(((1.0f - albedo) * incoming + albedo * floor) / floor) / (1.0f - albedo);
}

/// The shadow of all volumes on one ray. Those that approximate scattering add up to one medium.
class Shadow {
public:
    Shadow(Illuminator& illuminator, float time, bool selfShadow, bool ownShadow)
        : illuminator(illuminator), time(time), selfShadow(selfShadow), ownShadow(ownShadow) {}

    /// False when the segment blocks the ray.
    bool add(RaySegment& segment) {
        const VolumeShaderParams& params = segment.shader->params;
        const float strength = selfShadow ? 1.0f : params.shadStrength;
        const bool scatters = params.noScatter == Scattering::approximateWithShadows ||
                              (params.noScatter == Scattering::approximate && selfShadow);
        return scatters ? addScattering(segment, strength) : addAbsorbing(segment, strength);
    }

    Color opacity() const {
        Color passed = transmittance;
        if (depth.maxComponent() < 1e-12f) return opacityOf(passed);
        for (int channel = 0; channel < 3; ++channel) {
            if (!(depth[channel] > 0.0f)) continue;
            const float albedo = albedoSum[channel] / depth[channel];
            passed[channel] *= scatteredTransmittance(depth[channel], albedo, incoming(albedo));
        }
        return opacityOf(passed);
    }

private:
    /// A point inside the volume also gets the outer light that is scattered back to it.
    float incoming(float albedo) const { return selfShadow && !ownShadow ? albedo + 1.0f : 1.0f; }

    /// Calls `visit()` for each step. False as soon as it answers false.
    template <typename Visit>
    bool marchThrough(RaySegment& segment, Color* outDiffuse, Visit visit) {
        for (int step = 0; !segment.isFinished(); ++step) {
            if (step == maxIntegrationSteps) {
                logMessage("#::Shade - alpha cycle! pt:%f %f t:%f\n", illuminator.pixelX, illuminator.pixelY,
                           segment.t());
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
        const float depthPerOpacity = reach > 1e-6f ? 1.0f / reach : 0.0f;
        Color limit;
        for (int channel = 0; channel < 3; ++channel) {
            const float albedo = params.simpleColor[channel];
            limit[channel] = reach * depthLimit(params.stopTransp, albedo, incoming(albedo));
        }

        Color diffuse{};
        Color opacitySum{};
        const bool open = marchThrough(segment, &diffuse, [&] {
            const Color opacity = segment.stepOpacity * strength;
            albedoSum += diffuse * opacity * depthPerOpacity;
            opacitySum += opacity;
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
        if (!shadow.add(*segment)) return Color(1.0f);
    }
    return shadow.opacity();
}

#include "volume/cell_lookup.h"
#include "volume/march/step_rules.h"

namespace {

bool isStochastic(const VolumeShader& shader, const RaySegment& segment, Flags<RayState> rayState) {
    if (shader.flags.has(ShaderFlag::stochasticPrimary))
        return segment.isShading() || !shader.flags.has(ShaderFlag::lightCache);
    return shader.flags.has(ShaderFlag::stochasticBounces) &&
           rayState.hasAny({RayState::reducedShading, RayState::coarse});
}

SamplerKind samplerFor(const VolumeShader& shader, Flags<RayState> rayState) {
    if (rayState.has(RayState::reducedShading) || rayState.hasAll({RayState::coarse, RayState::shadow}))
        return SamplerKind::nearest;
    const SamplerKind own = shader.params.sampler;
    return rayState.has(RayState::shadow) ? std::min(own, SamplerKind::trilinear) : own;
}

SampleMask slotsFor(const VolumeShader& shader, const RaySegment& segment, bool diffuseWanted) {
    SampleMask mask;
    if (segment.flags.has(SegmentFlag::marchOnly)) {
        mask.set(SampleFlag::emission,
                 shader.showsFireAs(FireOpacityMode::additive) || shader.showsFireAs(FireOpacityMode::own));
    } else if (segment.isShading()) {
        mask = shader.params.channelMask;
    }
    if (shader.showsSmoke() && !shader.flags.has(ShaderFlag::opacityFromMap)) mask.set(SampleFlag::opacity);
    if (segment.isShading() && diffuseWanted) mask.set(shader.params.channelMask | SampleFlag::diffuse);
    return mask;
}

bool isMappedTransparent(const VolumeShader& shader, const Vector& p) {
    // The B-spline's taps lie around the nearest cell, the other samplers' start at the cell below.
    const bool centered = shader.params.sampler >= SamplerKind::bSpline;
    const Vector q = centered ? p + Vector(0.5f) : p;
    if (!truncatesInto(shader.resolution, q) || (centered && minComponent(q) < 0.0f)) return false;
    const Vec3i cell(static_cast<int32_t>(q.x), static_cast<int32_t>(q.y), static_cast<int32_t>(q.z));
    return shader.transparencyMap.isTransparent(shader.resolution.indexOf(cell));
}

/// Whether `plan` was made for this shader, segment and illuminator as they are now. The shader does not
/// change while rays are shaded.
bool fits(const MarchPlan& plan, const VolumeShader& shader, const RaySegment& segment,
          const Illuminator& illuminator, bool diffuseWanted) {
    return plan.shader == &shader && plan.segmentFlags == segment.flags.bits() &&
           plan.rayState == illuminator.rayState.bits() && plan.diffuseWanted == diffuseWanted &&
           plan.direction == segment.ray.direction;
}

/// Made anew for the first step of each ray, and whenever what it was made from has changed.
const MarchPlan& planFor(const VolumeShader& shader, RaySegment& segment, const Illuminator& illuminator,
                         bool first, bool diffuseWanted) {
    MarchPlan& plan = segment.plan;
    if (!first && fits(plan, shader, segment, illuminator, diffuseWanted)) return plan;
    plan = {.shader = &shader,
            .segmentFlags = segment.flags.bits(),
            .rayState = illuminator.rayState.bits(),
            .diffuseWanted = diffuseWanted,
            .direction = segment.ray.direction,
            // Each step moves the same number of cells along the ray's dominant axis.
            .step = stepInCells(shader, segment) / maxComponent(absEach(segment.ray.direction)),
            .mask = slotsFor(shader, segment, diffuseWanted),
            .sampler = samplerFor(shader, illuminator.rayState),
            .stochastic = isStochastic(shader, segment, illuminator.rayState),
            .additiveFire = shader.showsFireAs(FireOpacityMode::additive),
            .opaqueFire = segment.isShading() && shader.showsFireAs(FireOpacityMode::own)};
    return plan;
}

/// One call of `marchRay`: steps along the segment until a step shows.
class March {
public:
    March(VolumeShader& shader, RaySegment& segment, Illuminator& illuminator, float time, bool first,
          Color* outDiffuse)
        : March(shader, segment, illuminator, time, outDiffuse,
                planFor(shader, segment, illuminator, first, outDiffuse != nullptr)) {}

    void drawRandomNumbers() {
        if (shader.flags.has(ShaderFlag::jitter)) illuminator.rayRandom = illuminator.getRandom();
        if (!stochastic) return;
        segment.threshold = illuminator.getRandom();
        segment.transmittance = Color(1.0f);
    }

    bool findNextLayer() {
        Vector point;
        while (advance(point)) {
            const bool skipped = shader.transparencyMap.isPresent() && isMappedTransparent(shader, point);
            if (!skipped && takeStep(point)) return true;
            if (shader.flags.has(ShaderFlag::heatHaze)) {
                // Hot air bends the ray at every step, visible or not.
                segment.clearStep();
                return true;
            }
        }
        segment.finish();
        if (!shader.flags.has(ShaderFlag::atmospheric)) segment.clearStep();
        return false;
    }

private:
    March(VolumeShader& shader, RaySegment& segment, Illuminator& illuminator, float time, Color* outDiffuse,
          const MarchPlan& plan)
        : shader(shader), segment(segment), illuminator(illuminator), time(time), outDiffuse(outDiffuse),
          dt(segment.ray.usableStep(plan.step)), stepLength(dt * segment.length * segment.worldPerUnit),
          mask(plan.mask), sampler(plan.sampler), stochastic(plan.stochastic),
          additiveFire(plan.additiveFire), opaqueFire(plan.opaqueFire) {}

    struct Step {
        const VolumeSample& sample;
        Color opacity{};
        float fade = 1.0f;
        /// The smoke is too faint to show, but additive fire may still glow.
        bool transparent = false;
        bool fireOpacityUsed = false;
    };

    /// Moves on by one step. False when its sample would lie past the end.
    bool advance(Vector& point) {
        if (dt == 0.0f) return false;
        float distance = segment.t() += dt;
        if (!(distance <= segment.tEnd())) {
            if (segment.isFinished()) return false;
            segment.finish();
        }
        if (shader.flags.has(ShaderFlag::jitter)) distance -= dt * illuminator.rayRandom;
        point = segment.ray.pointAt(distance);
        return distance <= segment.tEnd();
    }

    /// False when the step does not show.
    bool takeStep(const Vector& point) {
        VolumeSample sample;
        shader.sampleChannels(point, sample, mask, nullptr, time, sampler);
        Step step{sample};
        if (!findOpacity(step, point) || (stochastic && !stopsRay(step))) return false;

        segment.stepOpacity = step.opacity;
        segment.samplePoint = point;
        segment.stepLength = stepLength;
        segment.time = time;
        return segment.isShading() ? shade(step) : castShadow(step);
    }

    bool findOpacity(Step& step, const Vector& point) {
        step.opacity = shader.getOpacity(step.sample, stepLength);
        if (!segment.isShading()) step.opacity *= shader.params.shadowOpacityScale;

        if (opaqueFire) {
            Color fire;
            step.fireOpacityUsed =
                shader.hasFireOpacitySource() && shader.getFireOpacity(step.sample, stepLength, fire);
            if (step.fireOpacityUsed) step.opacity = fire;
        } else if (isFaint(shader, step.opacity, stepLength)) {
            if (!additiveFire) return false;
            step.opacity = {};
            step.transparent = true;
        }

        if (shader.params.borderFade > 0.0f) step.fade = shader.getBorderFade(point, time);
        if (step.fade < 1.0f && !step.transparent) step.opacity = fadeOpacity(step.opacity, step.fade);
        step.opacity = minEach(step.opacity, Color(1.0f));
        constexpr float leastDivisor = 1e-6f;
        segment.invOpacity = step.opacity.r > leastDivisor ? 1.0f / step.opacity.r : 0.0f;
        return true;
    }

    /// Lets the step absorb its share. It becomes opaque when the ray's random threshold is reached.
    bool stopsRay(Step& step) {
        // Additive fire has no opacity, so it is lent a little for a ray to stop in.
        constexpr float lentOpacity = 0.001f;
        if (additiveFire) {
            step.opacity.r += lentOpacity;
            segment.invOpacity = 1.0f / step.opacity.r;
        }
        segment.transmittance *= transparencyOf(step.opacity);
        step.opacity = Color(1.0f);
        return segment.transmittance.r <= segment.threshold;
    }

    bool castShadow(const Step& step) {
        if (step.transparent) return false;
        if (outDiffuse && shader.flags.has(ShaderFlag::diffuse))
            *outDiffuse = shader.getDiffuseColor(step.sample);
        return true;
    }

    bool shade(const Step& step) {
        if (opaqueFire && !stochastic && !step.fireOpacityUsed && !smokeShowsBesideFire(step)) return false;
        if (additiveFire && !glow(step)) return false;

        segment.fireOpacityUsed = step.fireOpacityUsed;
        if (!segment.flags.has(SegmentFlag::marchOnly))
            shader.integrateSample(segment, illuminator, time, stochastic, step.fade, step.sample);
        if (segment.isFinished()) keepLastHitInside();
        return true;
    }

    bool smokeShowsBesideFire(const Step& step) const {
        // Without an opacity of its own the fire shines through the smoke's, however faint that is: every
        // step is handed back, those without any opacity too.
        return !shader.hasFireOpacitySource() || !isFaint(shader, step.opacity, stepLength);
    }

    /// Gives the step the light of additive fire. False when neither that nor the smoke shows.
    bool glow(const Step& step) {
        Color light{};
        if (!hidesFire(shader, illuminator)) {
            light = shader.getEmissionColor(step.sample, stepLength) * step.fade;
            if (stochastic) light *= segment.invOpacity;
        }
        segment.stepColour = light * stepLength;
        return !step.transparent || light.sum() > shader.params.skipTransp;
    }

    void keepLastHitInside() {
        constexpr float marginInSteps = 0.02f;
        if (shader.flags.has(ShaderFlag::jitter) &&
            !shader.flags.hasAny({ShaderFlag::heatHaze, ShaderFlag::atmospheric}))
            segment.t() = std::min(segment.t(), segment.tEnd() - marginInSteps * dt);
    }

    VolumeShader& shader;
    RaySegment& segment;
    Illuminator& illuminator;
    const float time;
    Color* const outDiffuse;
    /// The step along the ray's parameter; 0 when the ray cannot be marched.
    const float dt;
    const float stepLength;
    const SampleMask mask;
    const SamplerKind sampler;
    const bool stochastic;
    const bool additiveFire;
    /// The fire's own opacity counts, which it does only for shading rays.
    const bool opaqueFire;
};

} // namespace

void VolumeShader::initRaySegment(RaySegment& segment, const GridRay& ray, bool clearState) {
    segment.flags = {};
    segment.shader = this;
    segment.ray = ray;
    segment.length = length(ray.direction);
    segment.invLength = segment.length > 0.0f ? 1.0f / segment.length : 0.0f;
    segment.worldPerUnit = length(mulEach(ray.direction * segment.invLength, params.axisScale));
    if (!clearState) return;

    segment.threshold = segment.stepLength = segment.invOpacity = segment.time = 0.0f;
    segment.transmittance = {};
    segment.samplePoint = {};
    segment.fireOpacityUsed = false;
}

bool VolumeShader::marchRay(RaySegment& segment, Illuminator& illuminator, float time, bool first,
                            Color* outDiffuse) {
    March march(*this, segment, illuminator, time, first, outDiffuse);
    if (first) march.drawRandomNumbers();
    return march.findNextLayer();
}

/*
 * Carries a ray from one sphere wall to the next and turns each wall into the opacity, colour and
 * transmission of the segment's step. shadeSpheres sets up the ray's state on its first call, asks
 * for the next wall and builds one WallShading for it. There the enclosure and the liquid settle
 * the refraction index first, the Fresnel split follows, and the colour comes last because it is
 * built on that split. What must outlast a wall, such as the transmission and the current sphere,
 * lives in segment.particles.
 */
#include "foundation/ruxutils/value_restore_guard.h"
#include "render/particles/shading/fresnel.h"
#include "render/particles/shading/particle_lighting.h"
#include "render/particles/shading/sphere_search.h"
#include "volume/march/step_rules.h"

namespace {

/// Whether the liquid is there, and its cutter has not taken it away.
bool isInLiquid(const LinkedLiquid& liquid, const Vector& point, float time) {
    const VolumeShader& shader = *liquid.shader;
    if (!shader.isPointInside(liquid.frame, point, time)) return false;
    if (!shader.cutterTree) return true;
    const bool inCutter =
        shader.cutterTree->isInside(shader.getGizmoInverseAtTime(time).transformPoint(point));
    // Without invertCutter the liquid remains only inside the cutter; with the flag it remains
    // only outside.
    return inCutter != shader.flags.has(ShaderFlag::invertCutter);
}

/// One of the two spheres of a wall, or none, and its weight in their blend.
struct Share {
    int32_t sphere;
    float weight;
};

/// The smaller sphere counts for more.
std::array<Share, 2> sharesOf(const SphereHit& wall, const ParticleShaderCommon& core) {
    // A lone sphere takes the full weight. The empty share carries a weight of one as well, so
    // users of the shares must skip none before they index or add anything.
    if (wall.inside == SphereHit::none || wall.hit == SphereHit::none)
        return {{{wall.inside, 1.0f}, {wall.hit, 1.0f}}};
    const float insideSq = core.spheres[wall.inside].radiusSq;
    const float hitSq = core.spheres[wall.hit].radiusSq;
    // Each sphere is weighted by the other's squared radius, and the two weights add up to one.
    // Squared radii of 1 inside and 4 hit give 0.8 to the inside sphere and 0.2 to the hit one.
    return {{{wall.inside, hitSq / (insideSq + hitSq)}, {wall.hit, insideSq / (insideSq + hitSq)}}};
}

/// Turns one wall into the segment's step.
class WallShading {
public:
    WallShading(const ParticleCall& call, const SphereHit& wall, bool cameFromOutside, float time)
        : call(call), core(call.core), segment(call.segment), illuminator(call.illuminator), wall(wall),
          cameFromOutside(cameFromOutside), time(time), shares(sharesOf(wall, core)),
          color(call.reportColorAt(wall.point)), facing(dot(wall.normal, segment.ray.direction)) {}

    /// False when a stochastic ray passes through.
    bool shade() {
        if (!segment.isShading() && isBubble() && generatesCaustics()) {
            // The light that gets through a bubble arrives as caustics.
            segment.stepOpacity = Color(1.0f);
            return true;
        }
        const Vector offset = displacement();
        // When either call returns false the wall needs no more work: the step stays as the
        // illuminator left it, or as shadeSpheres cleared it. The liquid is tested at the point
        // moved back by the offset, while the shading keeps using wall.point.
        if (!askEnclosure(offset) || !meetLiquid(wall.point + offset)) return true;
        // This has to follow meetLiquid, which may have turned refraction on.
        if (inEnclosure()) refracting = false;
        takeVelocity();
        divideLight();

        if (!segment.isShading()) return true;
        if (!call.isRecorded()) return shadeColor();
        // A recorded call gets no colour here, yet its step must still be opaque where a refracted
        // ray would take over from the straight one.
        if (wouldTraceRefraction()) segment.stepOpacity = Color(1.0f);
        return true;
    }

private:
    bool isBubble() const { return core.mode == ParticleMode::bubbles; }
    bool generatesCaustics() const { return call.shader.nodeFlags.has(NodeFlag::generatesCaustics); }
    bool inEnclosure() const { return enclosure.enclosed && !generatesCaustics(); }
    // Meaningful only after divideLight has filled fresnel, as is transmitted.
    bool isTransmitting() const { return refracting && !fresnel.reflectsTotally(); }
    LinkedLiquid liquid() const { return {core.liquidShader, core.liquidFrame}; }
    float& transmission() const { return segment.particles.transmission; }
    /// The share of the ray that gets through this wall too.
    float transmitted() const { return (1.0f - fresnel.reflectance) * transmission(); }

    /// From the wall to where it was before the liquid's displacement.
    Vector displacement() const {
        Vector offset{};
        if (core.displacementOffsets.empty()) return offset;
        for (const auto& [sphere, weight] : shares) {
            if (sphere != SphereHit::none) offset += core.displacementOffsets[sphere] * weight;
        }
        return offset;
    }

    /// False when the illuminator has shaded the step itself.
    bool askEnclosure(const Vector& offset) {
        const EnclosureQuery query{.shader = &call.shader,
                                   .time = time,
                                   .cut = call.first,
                                   .glassMesh = core.glassMesh,
                                   .worldToGlassOpen = core.glassTransforms[0],
                                   .worldToGlassClose = core.glassTransforms[1],
                                   .liquid = liquid(),
                                   .offset = offset};
        // The other steps only read enclosure, so they depend on this call having come first.
        return illuminator.getEnclosingInfo(query, segment, enclosure);
    }

    /// Settles how the wall refracts. False when it lies on the wrong side of the liquid's surface.
    bool meetLiquid(const Vector& point) {
        const bool leaves = wall.hit == SphereHit::none;
        // Only a shading ray that leaves a bubble without entering another sphere gets the inverse
        // index here, so 1.33 becomes about 0.75.
        if (isBubble() && segment.isShading() && leaves) index = 1.0f / index;

        const bool drops =
            core.flags.hasAny({ParticleFlag::dropInsideLiquid, ParticleFlag::dropOutsideLiquid});
        // A ray that is not shading needs the liquid only to decide whether the wall is dropped,
        // so without a drop flag the lookup is skipped.
        if (!core.liquidShader || !(segment.isShading() || drops)) return true;
        // Outside the liquid the wall stays unless dropOutsideLiquid is set. With both drop flags
        // set, no wall that is tested against a liquid remains.
        if (!isInLiquid(liquid(), point, time)) return !core.flags.has(ParticleFlag::dropOutsideLiquid);
        if (core.flags.has(ParticleFlag::dropInsideLiquid)) return false;
        if (!segment.isShading()) return true;

        // Under the surface a sphere is air, and the ray comes from the denser side.
        if (cameFromOutside) index = 1.0f / index;
        // Walls of solid spheres start without refraction and gain it here, under the surface, on
        // the way in or out. A wall between two spheres keeps the setting it had.
        if (cameFromOutside || leaves) refracting = true;
        return true;
    }

    void takeVelocity() {
        if (!call.wantsVelocity()) return;
        // The sphere being entered gives the velocity. If the ray only leaves, hit is none and
        // cannot be an index, so the sphere it comes from is used.
        segment.particles.velocity = core.velocities[wall.hit == SphereHit::none ? wall.inside : wall.hit];
        segment.flags.set(SegmentFlag::hasVelocity);
    }

    void divideLight() {
        // The product is the cosine between ray and normal. The absolute value is needed because
        // the normal may point to either side, and the clamp because rounding can carry the result
        // past one. A facing of -1.2 with an invLength of 0.5 gives 0.6.
        fresnel = Fresnel::at(clampOrLow(std::abs(facing) * segment.invLength, 0.0f, 1.0f), index);
        segment.stepOpacity = Color(fresnel.reflectance);
        if (fresnel.reflectsTotally()) segment.flags.set(SegmentFlag::finished);
    }

    /// A refracted ray takes the place of the straight one.
    bool wouldTraceRefraction() const {
        // Refraction may go one bounce deeper than reflection: with bounces at 2, a wall at depth
        // 2 can still refract, though traceSecondary no longer counts its reflection as due.
        return isTransmitting() && enclosure.bounceDepth - 1 < core.bounces && transmitted() > 0.0f &&
               transmitted() * enclosure.maxTransparency > core.minw;
    }

    bool shadeColor() {
        illuminator.setVolumeShader(&call.shader);
        if (!stochastic) {
            shadeGlass();
            return true;
        }
        // One random number serves all walls of the ray and is compared with the accumulated
        // transmission. With a reflectance of 0.1 per wall, the values are 0.9 and then 0.81, so a
        // ray that drew 0.85 passes the first wall and stops at the second.
        if (transmitted() > segment.particles.random) {
            transmission() = transmitted();
            segment.clearStep();
            return false;
        }
        segment.flags.set(SegmentFlag::finished);
        if (call.isGiRay()) {
            segment.stepColour = illuminator.illuminate(wall.point, color, nullptr, nullptr);
        } else {
            shadeGlass();
            // The random choice already accounts for the reflectance, so the weight must come out
            // of the colour. This has to happen while stepOpacity still holds the reflectance,
            // before it is set to one below.
            unweigh();
        }
        segment.stepOpacity = Color(1.0f);
        return true;
    }

    void unweigh() {
        segment.stepColour = divideOrZero(segment.stepColour, segment.stepOpacity);
        for (const OutputChannel channel :
             {OutputChannel::rawShadow, OutputChannel::shadow, OutputChannel::velocity})
            illuminator.offer(channel,
                              divideOrZero(illuminator.channelValue[channel], segment.stepOpacity.g));
    }

    bool hasHighlights() const {
        constexpr float leastWidth = 0.0001f;
        constexpr float leastStrength = 1e-6f;
        return enclosure.bounceDepth == 0 && core.hlwidth > leastWidth && core.hlmult > leastStrength;
    }

    /// The light that the wall would scatter if it were opaque.
    Color gatherLight(Highlight& highlight) {
        // Enclosed walls take only caustics: no particle is lit, the highlight gains nothing and
        // no channels are filled.
        if (enclosure.enclosed) return call.causticsAt(wall.point);

        const float reflectance = fresnel.reflectance;
        const bool cacheable =
            illuminator.rayState.has(RayState::ignoresGiLimits) || mayUseLightCache(call.shader, illuminator);
        // Light that serves one ray is asked for with its true weight, which sets the renderer's effort.
        const Color diffuse = cacheable ? color : color * reflectance * call.diffuseGain();
        SphereLight light{.highlight = hasHighlights() ? &highlight : nullptr};
        float scalar = 0.0f;
        for (const auto& [sphere, weight] : shares) {
            if (sphere == SphereHit::none) continue;
            // The guard puts the former ray state back at the end of each turn, so the bypass does
            // not leak out of the loop. Whether the light is cacheable was settled before the
            // bypass was set.
            const RuxUtils::ValueRestoreGuard bypass(illuminator.rayState,
                                                     illuminator.rayState | RayState::bypassLightCache);
            lightParticle(call, sphere, cacheable, weight, diffuse, light);
            if (call.wantsScalar()) scalar += core.scalars[sphere] * weight;
        }

        // Divides by the same reflectance that goes to fillChannels as the weight below; a zero
        // reflectance gives zero.
        if (refracting && !stochastic) scalar = reflectance > 0.0f ? scalar / reflectance : 0.0f;
        // Takes out the reflectance that went into diffuse above. In the cacheable case it was
        // never put in.
        const Color lighting = cacheable ? light.sum : divideOrZero(light.sum, reflectance);
        if (!call.isGiRay())
            call.fillChannels(stochastic ? 1.0f : reflectance, color * call.diffuseGain(), lighting, scalar);
        return lighting;
    }

    /// The wall mirrors the scene where it is seen directly. The more walls lie in front of it, the more of
    /// its reflection is taken to be diffuse light instead.
    void shadeGlass() {
        constexpr float nearlyAll = 0.9999f;

        // Turning the normal round also changes the sign of facing, so the mirrored direction is
        // the same for either side.
        const Vector mirrored = normalize(segment.ray.direction - wall.normal * (2.0f * facing));
        Highlight highlight(mirrored, core.hlwidth);
        const Color lighting = gatherLight(highlight);

        const float arriving = transmission();
        const float reflectance = fresnel.reflectance;
        const float remaining = 1.0f - (1.0f - arriving) * reflectance;
        // With arriving at 0.5 and reflectance at 0.2, remaining is 0.9 and the mirror's share
        // about 0.56. The step then gets about 0.11 of mirrored and 0.09 of diffuse light, which
        // together make up the reflectance of 0.2. The test of remaining covers a total reflection
        // that no light reaches.
        const float mirrorShare = arriving >= nearlyAll ? 1.0f
                                  : remaining > 0.0f    ? arriving / remaining
                                                        : 0.0f;
        const float weight = mirrorShare * reflectance * arriving;

        const SecondaryLight traced = traceSecondary(mirrored, weight);
        // The highlight is read only now because gatherLight has to collect it first.
        Color reflected = traced.reflection + highlight.mean() * (weight * core.hlmult);
        if (traced.useFallback && weight > 0.0f && !enclosure.enclosed)
            reflected += untracedReflection(mirrored, lighting) * weight;

        // The weight contains arriving, and the division leaves the colour relative to the light
        // that reaches this wall.
        segment.stepColour = divideOrZero(reflected, arriving);
        if (mirrorShare < nearlyAll) segment.stepColour += lighting * ((1.0f - mirrorShare) * reflectance);
        if (traced.refracted) segment.stepColour += divideOrZero(traced.refraction, arriving);
        // Must come last, since traceSecondary still reads the transmission in front of this wall.
        // An opacity of 0.2 turns an arriving 0.5 into 0.4.
        transmission() = (1.0f - segment.stepOpacity.g) * arriving;
    }

    SecondaryLight traceSecondary(const Vector& mirrored, float weight) {
        const SecondaryRays rays{.skip = inEnclosure(),
                                 .transmitting = isTransmitting(),
                                 .reflectionWeight = weight,
                                 .facing = facing,
                                 .point = wall.point,
                                 .normal = wall.normal,
                                 .direction = segment.ray.direction,
                                 .reflectedDirection = mirrored,
                                 .bounceDepth = enclosure.bounceDepth,
                                 .maxBounces = core.bounces,
                                 .minWeight = core.minw,
                                 .useReflectionMap = core.flags.has(ParticleFlag::reflectionMap),
                                 .reflectionMap = static_cast<int>(ParticleMap::reflection),
                                 .liquid = liquid(),
                                 .reflectance = fresnel.reflectance,
                                 .cosRefracted = fresnel.cosRefracted,
                                 .sinSqrRefracted = fresnel.sinSqrRefracted,
                                 .transmission = transmission()};
        SecondaryLight light;
        // If the illuminator returns false for a reflection that was due, no substitute light is
        // added. One that is too deep or too weak keeps the useFallback it was given.
        const bool wasDue = enclosure.bounceDepth < core.bounces && weight > core.minw;
        if (!illuminator.traceSecondary(rays, segment, light) && wasDue) light.useFallback = false;
        return light;
    }

    Color untracedReflection(const Vector& mirrored, const Color& lighting) const {
        // A refracting wall uses the environment map only at depth zero; deeper ones fall back to
        // the gathered light.
        if (!core.flags.has(ParticleFlag::environmentMap) || (refracting && enclosure.bounceDepth != 0))
            return lighting;
        const Transform toMaps = call.worldToMaps();
        const Vector uvw = toMaps.transformVector(mirrored);
        return call.shader.SampleTexture(ParticleMap::environment, uvw, toMaps.transformPoint(wall.point))
            .color;
    }

    // Members are initialised in this order, not in that of the constructor's list. So call must
    // stay above stochastic, core above shares, index and refracting, and segment above facing.
    const ParticleCall& call;
    const ParticleShaderCommon& core;
    RaySegment& segment;
    Illuminator& illuminator;
    const SphereHit wall;
    /// The ray was in no sphere before this wall.
    const bool cameFromOutside;
    const float time;
    const std::array<Share, 2> shares;
    const Color color;
    const float facing;
    const bool stochastic = call.isStochastic();

    EnclosureInfo enclosure;
    float index = core.ri;
    /// What passes the wall is bent; otherwise it goes straight on.
    bool refracting = isBubble();
    Fresnel fresnel;
};

void startRay(const ParticleCall& call) {
    RaySegment& segment = call.segment;
    ParticleRayState& state = segment.particles;
    state.transmission = 1.0f;
    state.previous = SphereHit::none;
    // In spheres mode a ray counts as outside at its start. In the other modes it may begin within
    // a particle, which is looked up at the segment's start.
    state.current = call.core.mode == ParticleMode::spheres
                        ? SphereHit::none
                        : call.core.findContainingParticle(segment.ray.pointAt(segment.t()));
    // Reshading keeps the earlier number, so the same ray takes the same stochastic decisions
    // again.
    if (!segment.flags.has(SegmentFlag::reshading)) state.random = call.illuminator.getRandom();
}

} // namespace

bool shadeSpheres(const ParticleCall& call, float time) {
    RaySegment& segment = call.segment;
    if (call.first) startRay(call);
    // The random number doubles as the ray's time, so startRay has to draw it first.
    if (call.core.flags.has(ParticleFlag::ownTime)) time = segment.particles.random;
    segment.clearStep();
    segment.particles.velocity = {};

    // Read before the search, which moves the current sphere on to the one behind the wall.
    const bool comesFromOutside = segment.particles.current == SphereHit::none;
    const std::optional<SphereHit> wall = findSphereHit(call.core, call.shader.params, segment, time);
    if (wall) return WallShading(call, *wall, comesFromOutside, time).shade();
    segment.finish();
    return false;
}

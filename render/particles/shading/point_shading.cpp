/*
 * Turns the next cluster of points in a ray's cone into one step of its segment. Constructing the
 * shading object already runs the search. `shade` then clears the step and finishes the segment if
 * nothing was found; otherwise a stochastic ray passes or stops by chance, and other rays get a
 * translucent layer. Shadow rays and hits that are only recorded get opacity without colour. Where
 * colour is wanted, the light is computed here, taken from the cache, or left to the primitive.
 */
#include "render/particles/shading/particle_lighting.h"
#include "volume/march/step_rules.h"

namespace {

/// Turns one cluster of points into the segment's step.
class PointShading {
public:
    // The order of the members matters: the search in the last initialiser needs `useCache`, which
    // in turn needs `wantsColor`.
    explicit PointShading(const ParticleCall& call)
        : call(call), segment(call.segment), illuminator(call.illuminator),
          wantsColor(segment.isShading() && !call.isRecorded()),
          useCache(wantsColor && mayUseLightCache(call.shader, illuminator)),
          cluster(ParticleShaderCommon::PointTC(call, useCache).gather()) {}

    bool shade() {
        segment.clearStep();
        segment.particles.velocity = {};
        if (call.outDiffuse) *call.outDiffuse = {};
        if (cluster.count == 0) {
            segment.finish();
            return false;
        }
        describeHit();
        if (call.isStochastic())
            passOrStop();
        else
            shadeLayer();
        return true;
    }

private:
    void describeHit() {
        call.core.collectedParticles.add(illuminator.threadIndex, segment.isShading(),
                                         static_cast<uint32_t>(cluster.count));
        point = segment.ray.pointAt(cluster.middle());
        color = call.reportColorAt(point);

        // The sums become means weighted by opacity: scalars 1 and 3 at opacities 0.2 and 0.6 give
        // 2.0 / 0.8 = 2.5. If the points have no opacity, dividing by 1 avoids 0 / 0.
        const float totalWeight = cluster.opacitySum > 0.0f ? cluster.opacitySum : 1.0f;
        scalar = cluster.scalarSum / totalWeight;
        segment.particles.velocity = cluster.velocitySum / totalWeight;
        segment.flags.set(SegmentFlag::hasVelocity, call.wantsVelocity());
    }

    // Transmittances multiply, so two points of opacity 0.5 leave 0.25 and give 0.75, not 1.
    float opacity() const { return std::max(1.0f - cluster.transmittance, 0.0f); }

    bool isLit() const {
        if (!wantsColor) return false;
        bool caustics = false, specular = false;
        illuminator.getContextFlags(caustics, specular);
        return !caustics || call.shader.nodeFlags.has(NodeFlag::receivesCaustics);
    }

    /// The primitive lights the step when it shades the hit, from the diffuse channel.
    bool isLitLater() const {
        return !call.shader.flags.hasAny({ShaderFlag::lightCache, ShaderFlag::atmospheric}) &&
               !illuminator.rayState.hasAny({RayState::globalIllumination, RayState::reducedShading});
    }

    void passOrStop() {
        // At opacity 0.75 a draw of 0.8 passes and one of 0.7 stops. Chance has then done the
        // weighting, so a stopped ray gets full opacity and an unweighted colour.
        if (illuminator.getRandom() >= opacity()) {
            segment.t() = static_cast<float>(cluster.tMax);
            return;
        }
        segment.stepOpacity = Color(1.0f);
        // Set before the test for light, so that shadow rays and recorded hits stop here too.
        segment.flags.set(SegmentFlag::finished);
        if (!isLit()) return;

        illuminator.setVolumeShader(&call.shader);
        const Color diffuse = call.isGiRay() ? color : color * call.diffuseGain();
        if (isLitLater())
            segment.samplePoint = point;
        else
            segment.stepColour = illuminator.illuminate(point, diffuse, nullptr, nullptr);
        if (!call.isGiRay()) call.fillChannels(1.0f, diffuse, segment.stepColour, scalar);
    }

    void shadeLayer() {
        const float weight = opacity();
        // The next search takes only points beyond the segment's start, so this cluster's farthest
        // point is not met again.
        segment.t() = static_cast<float>(cluster.tMax);
        segment.stepOpacity = Color(weight);
        if (!isLit()) return;

        illuminator.setVolumeShader(&call.shader);
        const Color diffuse = color * weight * call.diffuseGain();
        segment.stepColour = scatter(diffuse);
        if (call.isGiRay()) return;
        // The channels want unweighted values: a colour of 0.8 at weight 0.25 was lit as 0.2 and
        // is divided back to 0.8.
        call.fillChannels(weight, divideOrZero(diffuse, weight), divideOrZero(segment.stepColour, weight),
                          scalar);
    }

    Color scatter(const Color& diffuse) {
        if (illuminator.rayState.has(RayState::caustics)) return call.causticsAt(point) * diffuse;
        // The kept light is that on a white cluster, so the colour and its weight are applied
        // here.
        if (useCache) return lightPoints(call, cluster) * diffuse;
        // Without the cache no point counts as cached, so the mean position covers the whole
        // cluster.
        if (!isLitLater()) return illuminator.illuminate(cluster.meanPosition(), diffuse, nullptr, nullptr);
        segment.samplePoint = point;
        return {};
    }

    const ParticleCall& call;
    RaySegment& segment;
    Illuminator& illuminator;
    const bool wantsColor;
    const bool useCache;
    const PointCluster cluster;

    /// On the ray, in the middle of the cluster.
    Vector point{};
    Color color{};
    float scalar = 0.0f;
};

} // namespace

bool shadePoints(const ParticleCall& call) {
    return PointShading(call).shade();
}

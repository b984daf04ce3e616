#include "foundation/ruxutils/seeded_random.h"
#include "render/particles/particle_core.h"

namespace {

using ZORUtils::ZorKDTree;

struct Spacing {
    /// The mean distance from a point to the nearest other one.
    double step = 1.0;
    /// How many of the samples practically coincide with another point.
    int badprt = 0;
};

/// Looks at a fixed number of points, however many there are.
Spacing estimateSpacing(const ParticlePointTree& tree, std::span<const PointRecord> points) {
    constexpr int sampleCount = 1000;
    constexpr float crowdedDistance = 0.001f;

    Spacing spacing;
    double sum = 0.0;
    int measured = 0;
    uint32_t seed = 16941351;
    for (int sample = 0; sample < sampleCount; ++sample) {
        const uint32_t first = nextSeed(seed);
        seed = nextSeed(first);
        ZorKDTree::Skip self(static_cast<int>(wellMixedWord(first) % points.size()));
        ZorKDTree::PT nearest;
        if (tree.findNearest(points[self.index].position, &nearest, 1, ZorKDTree::anyDistance, &self) == 0)
            continue;
        const float distance = std::sqrt(nearest.distSq);
        sum += distance;
        ++measured;
        spacing.badprt += distance < crowdedDistance;
    }
    if (measured > 0) spacing.step = sum / measured;
    return spacing;
}

/// A ray is clipped to the shader's box, and would miss a particle or a wall that touches it.
Box withMargin(const Box& box) {
    constexpr float relativeMargin = 0.001f;
    // One stray particle can make the diagonal overflow, and no ray enters an infinite box.
    return box.isEmpty() ? box : box.widened(relativeMargin * std::min(length(box.size()), largeFloat));
}

} // namespace

void ParticleShaderCommon::buildParticleTree(VolumeShader& shader) {
    logMessage("#build tree %x mode:%d\n", static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this)),
               static_cast<int>(mode));
    shader.params.velocityChannel = true;
    pointLightRefs.clear();
    lightCachePoints.clear();
    for (RayStatistic* statistic : {&steps, &collectedParticles, &cycles}) statistic->reset();

    if (mode == ParticleMode::points) buildPointTree(shader);
    if (isSphereMode()) buildSphereTree(shader);
}

void ParticleShaderCommon::buildPointTree(VolumeShader& shader) {
    logMessage("#point tree n:%d\n", points.count());
    if (points.empty()) return;
    if (!pointTree.buildOver(points, ptSizeExtra, shader)) {
        requestAbort();
        logMessage("ParticleShaderCommon::buildParticleTree 1 out of memory\n");
        return;
    }
    if (pointTree.wasAborted()) {
        // The stopped tree can still be traced, and the cache would index refs that were never made.
        shader.flags.clear(ShaderFlag::lightCache);
        return logMessage("#point tree aborted \n");
    }

    const Box& box = pointTree.bounds();
    shader.gridBox = withMargin(box);
    const Spacing spacing = estimateSpacing(pointTree, points);
    shader.params.rendStep = static_cast<float>(spacing.step);
    shader.params.rendShadStep = 2.0f * shader.params.rendStep;
    logMessage("# point mode spec. n:%d step:%f badprt:%d bbox %f %f %f / %f %f %f\n", points.count(),
               spacing.step, spacing.badprt, box.pmin.x, box.pmin.y, box.pmin.z, box.pmax.x, box.pmax.y,
               box.pmax.z);

    shader.flags.set({ShaderFlag::gridSetUp, ShaderFlag::diffuse});
    if (shader.flags.has(ShaderFlag::lightCache) && !pointLightRefs.setExactSize(points.count()))
        shader.flags.clear(ShaderFlag::lightCache);
}

void ParticleShaderCommon::buildSphereTree(VolumeShader& shader) {
    if (!sphereTree.buildOver(spheres, velocities, shader)) {
        requestAbort();
        logMessage("ParticleShaderCommon::buildParticleTree 2 out of memory\n");
        return;
    }
    const Box& box = sphereTree.bounds();
    logMessage("#particles %d, negativeDisplacement:%d bbox:%f %f %f / %f %f %f\n", spheres.count(),
               displacementOffsets.count(), box.pmin.x, box.pmin.y, box.pmin.z, box.pmax.x, box.pmax.y,
               box.pmax.z);
    shader.setTransforms(Transform::identity(), Transform::identity(), Transform::identity());
    shader.gridBox = withMargin(box);
    shader.flags.set(ShaderFlag::gridSetUp, !spheres.empty());
}

/*
 * Frees a frame's particles, finds the sphere that holds a point, and copies positions, sizes and
 * velocities out as channels. The mode picks the array that answers: spheres in the sphere modes,
 * points in the point mode, neither for fog. Velocities lie outside that choice and depend on
 * their own array alone. `getChannel` is told no buffer size, so `destination` must have room for
 * one value per record.
 */
#include "render/particles/particle_core.h"

#include <cstring>
#include <string_view>

namespace {

constexpr std::string_view positionsChannel = "positions";
constexpr std::string_view radiiChannel = "radii";
constexpr std::string_view velocitiesChannel = "velocities";

/// Writes `field` of each record, one after the other.
template <typename Record, typename Field>
void writeChannel(const ZorArray<Record>& records, Field field, void* destination) {
    auto* out = static_cast<std::byte*>(destination);
    for (const Record& record : records) {
        const auto& value = std::invoke(field, record);
        // Copying bytes puts no demand on the alignment of `destination`. Nothing pads the values,
        // so ten radii fill 40 bytes.
        std::memcpy(out, &value, sizeof value);
        out += sizeof value;
    }
}

} // namespace

void ParticleShaderCommon::releaseParticles() {
    // The trees refer to the records, so they are cleared before the arrays that hold those.
    sphereTree.clear();
    pointTree.clear();
    pointLightRefs.clear();
    lightCachePoints.clear();
    points.clear();
    scalars.clear();
    spheres.clear();
    velocities.clear();
    displacementOffsets.clear();
    releaseRawParticles();
    bounds = noBounds;
}

void ParticleShaderCommon::releaseRawParticles() {
    rawPositions.clear();
    rawVelocities.clear();
    rawSizes.clear();
    rawScalars.clear();
    rawIDs.clear();
}

int32_t ParticleShaderCommon::findContainingParticle(const Vector& point) const {
    int32_t best = SphereTree::noObject;
    float bestScore = 0.0f;
    for (const int index : sphereTree.findLeaf(point).objects()) {
        const PRT& sphere = spheres[index];
        const float distanceSq = lengthSqr(point - sphere.position);
        if (distanceSq > sphere.radiusSq) continue;
        // The score falls from the full weight at the centre to 0 on the surface. Halfway out, a
        // weight of 2 scores (1 - 0.25) * 2 = 1.5 and beats the centre of a sphere of weight 1. A
        // point exactly on the surface scores 0 and so finds nothing.
        const float score = (1.0f - distanceSq / sphere.radiusSq) * sphere.weight;
        if (score > bestScore) {
            best = index;
            bestScore = score;
        }
    }
    return best;
}

int32_t ParticleShaderCommon::getParticleCount() const {
    if (mode == ParticleMode::fog) return 0;
    return isSphereMode() ? spheres.count() : points.count();
}

bool ParticleShaderCommon::hasChannel(const char* name) const {
    if (!name) return false;
    if (name == velocitiesChannel) return !velocities.empty();
    return (name == positionsChannel || name == radiiChannel) && getParticleCount() > 0;
}

bool ParticleShaderCommon::getChannel(const char* name, void* destination) const {
    if (!name) return false;
    if (name == velocitiesChannel) {
        // Without velocities this writes nothing and still returns true; `hasChannel` tells the
        // two cases apart.
        writeChannel(velocities, std::identity(), destination);
        return true;
    }
    if (mode == ParticleMode::fog) return false;

    const auto writeOfMode = [&](auto sphereField, auto pointField) {
        if (isSphereMode())
            writeChannel(spheres, sphereField, destination);
        else
            writeChannel(points, pointField, destination);
        return true;
    };
    if (name == positionsChannel) return writeOfMode(&PRT::position, &PointPRT::position);
    if (name == radiiChannel) return writeOfMode(&PRT::radius, &PointPRT::size);
    return false;
}

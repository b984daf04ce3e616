#include "render/volume/primitive/isosurface_cutter.h"

#include "foundation/zorutils/kd_tree/kd_tree.h"
#include "render/volume/primitive/ray_data.h"
#include "volume/volume_shader.h"

using RuxUtils::RSRay;
using ZORUtils::ZorKDTree;

namespace {

/// Accepts the faces of a mesh from one side only, and leaves out the one just refused.
class SideSel final : public ZorKDTree::TraverseControl {
public:
    explicit SideSel(ZorKDTree::HitKind side) : side(side) {}
    bool rejectHit(int object, float, ZorKDTree::HitDetail detail) override {
        return detail.kind() != side || object == skipped;
    }

    const ZorKDTree::HitKind side;
    int skipped = ZorKDTree::noObject;
};

/// The search for the first point of a ray at which it enters, or leaves, what the cutter keeps of the body.
class CutSearch {
public:
    CutSearch(const VolumeShader& volume, RayData& data, const RSRay& ray)
        : volume(volume), data(data), ray(ray), time(ray.context->time),
          limit(std::min(ray.maxt, ray.hitDistance)), margin(0.01f / data.length),
          isInverted(volume.flags.has(ShaderFlag::invertCutter)),
          faces(data.startsInside() != isInverted ? ZorKDTree::HitKind::back : ZorKDTree::HitKind::front) {
        const Transform worldToMesh = volume.getGizmoInverseAtTime(time);
        meshRay = {worldToMesh.transformPoint(ray.origin), worldToMesh.transformVector(ray.direction)};
    }

    bool run(bool crossingFound, bool startsInBody);

private:
    bool cutsBodyAt(float distance) const;
    void acceptCut(int face, float distance);
    Vector cutNormal(int face) const;
    float movedOffMesh(float distance) const;

    const VolumeShader& volume;
    RayData& data;
    const RSRay& ray;
    const float time;
    const float limit;
    /// A hundredth of a cell, as a distance along the ray.
    const float margin;
    const bool isInverted;
    SideSel faces;
    ZorKDTree::Ray meshRay;
};

bool CutSearch::run(bool crossingFound, bool startsInBody) {
    constexpr int mostSearches = 100;
    float from = data.startsInside() ? ray.mint - margin : ray.mint;
    for (int search = 0; search <= mostSearches; ++search) {
        if (crossingFound && isKeptByCutter(volume, ray.pointAt(data.tEnd()), time)) return true;
        if (!crossingFound && !startsInBody) return false;

        meshRay.tmin = from;
        meshRay.tmax = data.startsInside() ? limit - margin : limit + margin;
        const int face = volume.cutterTree->traceRay(meshRay, &faces);
        if (face == ZorKDTree::noObject) return false;
        const float distance = std::min(meshRay.tmax, limit);
        if (data.startsInside() || cutsBodyAt(distance)) {
            acceptCut(face, distance);
            return true;
        }

        if (limit - distance < 0.5f * margin) return false;
        faces.skipped = face;
        from = std::nextafter(distance, largeFloat);
        crossingFound = findCrossing(volume, data, distance, limit, time, nullptr);
    }
    logMessage("[ERROR] Isosurface Cutter infinite loop!!!\n");
    return false;
}

bool CutSearch::cutsBodyAt(float distance) const {
    // Beyond the grid the samplers repeat its border, but the body ends at its faces.
    const Vector gridPoint = data.ray.pointAt(distance);
    return volume.gridBox.contains(gridPoint) && isInBody(volume, gridPoint, time);
}

void CutSearch::acceptCut(int face, float distance) {
    const Vector normal = cutNormal(face);
    data.normal = isInverted ? -normal : normal;
    data.hasCutterNormal = true;
    data.tEnd() = movedOffMesh(distance);
}

/// A smoothed normal can point to the wrong side of the ray; it is then laid across the ray.
Vector CutSearch::cutNormal(int face) const {
    const Vector normal = volume.cutterTree->getNormal(face, meshRay);
    const Vector& direction = meshRay.direction;
    const bool seenFromBack = faces.side == ZorKDTree::HitKind::back;
    if ((dot(normal, direction) > 0.0f) == seenFromBack) return normal;
    const Vector across = normalize(cross(cross(direction, normal), direction));
    // Tilted this little towards the side that the ray sees, so that it is not quite across.
    constexpr float tilt = 1e-5f;
    return normalize(across + normalize(direction) * (seenFromBack ? tilt : -tilt));
}

/// The hit lies just outside the kept part, so that it wins over a surface that coincides with the cutter.
float CutSearch::movedOffMesh(float distance) const {
    const float halfway = 0.5f * (limit + ray.mint);
    if (data.startsInside()) {
        if (distance + 2.0f * margin < limit) return distance + 2.0f * margin;
        return limit - margin < ray.mint ? halfway : limit - margin;
    }
    if (distance - 2.0f * margin > ray.mint) return distance - 2.0f * margin;
    return ray.mint + margin > limit ? halfway : ray.mint + margin;
}

} // namespace

bool isInBody(const VolumeShader& volume, const Vector& gridPoint, float time) {
    return volume.sampleSlot(ChannelSlot::surface, gridPoint, time) > volume.params.surfLevel;
}

bool isKeptByCutter(const VolumeShader& volume, const Vector& worldPoint, float time) {
    const Vector meshPoint = volume.getGizmoInverseAtTime(time).transformPoint(worldPoint);
    return volume.cutterTree->isInside(meshPoint) != volume.flags.has(ShaderFlag::invertCutter);
}

bool findCrossing(const VolumeShader& volume, RayData& data, float from, float to, float time,
                  bool* startsInBody) {
    data.t() = from;
    data.tEnd() = to;
    data.hasCutterNormal = false;
    if (!volume.findRayInterval(data.ray, &data.normal, data.side, data.surfaceStep, ownSampler, false, time,
                                startsInBody))
        return false;
    if ((dot(data.normal, data.ray.direction) > 0.0f) != data.startsInside()) data.normal = -data.normal;
    return true;
}

bool processIsosurfaceCutter(const VolumeShader& volume, RayData& data, const RSRay& ray, bool crossingFound,
                             bool startsInBody) {
    return CutSearch(volume, data, ray).run(crossingFound, startsInBody);
}

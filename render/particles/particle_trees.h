#pragma once

#include "foundation/zorutils/kd_tree/kd_tree.h"
#include "foundation/zorutils/kd_tree/packed_tree.h"
#include "render/particles/records.h"

class VolumeShader;

/// A tree over particle records that shows its build through a shader's progress operations. It refers to
/// the records, which must stay where they are until it is cleared.
class ParticleRecordTree : public ZORUtils::ZorKDTree {
public:
    bool reportProgress(int progress) override;

protected:
    [[nodiscard]] bool buildFor(VolumeShader& shader, size_t count, Mode mode);

private:
    VolumeShader* progressShader = nullptr;
};

class ParticlePointTree final : public ParticleRecordTree {
public:
    /// Each point counts as a cube that reaches `extraSize` from it. False when memory runs out.
    [[nodiscard]] bool buildOver(std::span<const PointRecord> records, float extraSize, VolumeShader& shader);

    Box getBBox(int point) const override;
    Vector getCenter(int point) const override { return points[point].position; }
    float distanceSq(int point, const Vector& from) const override;

private:
    const PointRecord* points = nullptr;
    float reach = 0.0f;
};

class ParticleSphereTree final : public ParticleRecordTree {
public:
    /// The spheres move over the shader's shutter when its motion blur is on. There is one velocity for each
    /// record, or none. False when memory runs out for the tree; without memory for its packed copy, rays
    /// walk the tree itself.
    [[nodiscard]] bool buildOver(std::span<const SphereRecord> records,
                                 std::span<const Vector> recordVelocities, VolumeShader& shader);

    /// Whether it was built with motion blur, so that a ray's time matters.
    bool isMoving() const { return isBuilt() && moving; }

    Box getBBox(int sphere) const override;
    /// Stretches the unit sphere over the sphere's path.
    Transform getTransform(int sphere) const override;
    /// `time` is the fraction of the shutter interval.
    HitKind intersectObject(int sphere, Ray& ray, float time) const override;
    /// The general walk with the sphere test inlined, over the packed copy of the tree when the spheres
    /// rest. With a control it is the general query.
    int traceRay(Ray& ray, TraverseControl* control = nullptr, float time = 0.0f,
                 HitKind* hitKind = nullptr) const;
    /// Also frees the packed copy of the tree.
    void clear();

    /// A ray that starts inside a sphere reports leaving it, even behind a nearer hit.
    bool anyHit = false;

private:
    /// What a ray test reads of a sphere, copied out of the records at the build so that the spheres
    /// that a ray meets take a quarter of the memory.
    struct Ball {
        Vector position;
        float radiusSq;
    };
    class ListedLeafTest;
    class PackedLeafTest;
    /// How many spheres a walk screens at once. `balls` ends in as many less one of no size, so that a
    /// screen may read past the last leaf.
    static constexpr int screenWidth = 4;

    Vector velocityOf(int sphere) const { return velocities.empty() ? Vector{} : velocities[sphere]; }
    /// Copies the tree for the ray walks of resting spheres. False, and no copy, when it cannot.
    bool pack();
    /// Fills `balls` for the packed copy's leaves. False when memory runs out.
    bool copyBalls();
    /// The ray test of a sphere of `radiusSq` from whose centre the ray starts at `origin`.
    HitKind intersectFrom(const Vector& origin, float radiusSq, Ray& ray) const;

    const SphereRecord* spheres = nullptr;
    /// The tree of resting spheres with its leaves' spheres side by side in `balls`, in its leaves' order.
    ZORUtils::kd::PackedTree packed;
    ZORUtils::ZorArray<Ball> balls;
    std::span<const Vector> velocities;
    bool moving = false;
    float shutterLength = 0.0f;
    float shutterCentre = 0.0f;
};

#pragma once

#include "volume/march/ray_pool.h"
#include "volume/march/volume_finder.h"
#include "volume/volume_shader.h"

/// What is asked of an atmospheric ray.
enum class RayPurpose { shadow, color, sampledColor };

/// Cuts one world ray into a segment for each stretch of a volume that it crosses. The segments live as long
/// as the builder. Those for which memory runs out are left out.
class SegmentBuilder {
public:
    /// `volumeTree` may be null.
    SegmentBuilder(RayPurpose purpose, Illuminator& illuminator, VolumeFinder* volumeTree, float time);

    void BuildSegments(std::span<VolumeShader* const> shaders, const Vector& p0, const Vector& p1);

    /// Linked through `next`. For a colour they are in order of entry, and ties in order of arrival.
    RaySegment* firstSegment() const { return head; }
    int segmentCount() const { return count; }
    /// The distance at which the last segment ends.
    float maxEnd() const { return farthest; }
    /// Whether the ray starts in one of the volumes that it crosses.
    bool isSelfShadow() const { return selfShadow; }

private:
    std::span<const VolumeOnRay> queryTree(size_t volumeCount, float distance) const;
    void addVolume(VolumeShader& shader, const GridRay& ray);
    void addCutVolume(VolumeShader& shader, const GridRay& ray);
    /// Appends what the ray's interval has of the stretch from `start` to `end`.
    void appendStretch(VolumeShader& shader, GridRay ray, float start, float end);
    void appendSegment(VolumeShader& shader, const GridRay& ray);
    bool wantsColorOf(const VolumeShader& shader) const;
    void linkByEntry(RaySegment& segment);

    const RayPurpose purpose;
    Illuminator& illuminator;
    VolumeFinder* const volumeTree;
    const float time;
    const int rayDepth;
    /// The world ray; the direction is a unit vector.
    Vector origin{};
    Vector direction{};

    RayPool<RaySegment> pool;
    RaySegment* head = nullptr;
    RaySegment* lastLinked = nullptr;
    int count = 0;
    float farthest = 0.0f;
    bool selfShadow = false;
};

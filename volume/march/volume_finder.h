#pragma once

#include "volume/march/grid_ray.h"

#include <span>

class VolumeShader;

/// One volume that a ray crosses.
struct VolumeOnRay {
    VolumeShader* shader = nullptr;
    /// The finder's own number for the volume. The shading does not read it.
    int32_t primitiveIndex = 0;
    /// In the volume's grid coordinates at shutter open, clipped to its grid box.
    GridRay ray;
};

/// Finds the volumes on a ray without testing each, for scenes that have many.
///
/// A query takes a world ray with a unit direction and names each volume once. Its answer belongs to the
/// thread and lasts until that thread's next query. It is empty also when memory has run out.
class VolumeFinder {
public:
    /// Up to this many volumes it is quicker to test each than to ask the finder.
    static constexpr int fewVolumes = 10;

    /// While this is false the shading tests every volume itself.
    virtual bool isEnabled() const = 0;
    virtual std::span<const VolumeOnRay> findVolumesOnRay(const Vector& origin, const Vector& direction,
                                                          float tMin, float tMax, int threadIndex) = 0;
    /// The same answer, found in a way that suits thousands of volumes.
    virtual std::span<const VolumeOnRay> findVolumesOnRayLarge(const Vector& origin, const Vector& direction,
                                                               float tMin, float tMax, int threadIndex) = 0;

protected:
    ~VolumeFinder() = default;
};

#pragma once

#include "platform/simulator/scene_settings.h"

#include <cstddef>

class IVolumeShader3dsMax;
class VolumeShader;
struct QNDTree;

struct AtmosphericSettings {
    std::byte reserved[56]{};
    /// Holds the `SceneSetting`s.
    IParamBlock2* block = nullptr;
};
static_assert(offsetof(AtmosphericSettings, block) == 56);

/// A volume that may have to stay out of shadow rays; see `IVolumeShader3dsMax::isOwnFireLight`.
struct ShadowExclusion {
    INode* node = nullptr;
    IVolumeShader3dsMax* shader = nullptr;
};

/// The main plug-in's atmospheric effect: the volumes that are shaded segment by segment. Render threads
/// call it at once.
class AtmosphericVolumes {
public:
    /// Whether a stretch of a world ray with a unit direction can meet any of the volumes.
    virtual bool hitsBounds(float time, const Point3& start, const Point3& direction, float length) = 0;
    virtual const AtmosphericSettings& getSettings() = 0;
    virtual const ZorArray<ShadowExclusion>& getExclusions() = 0;
    virtual const ZorArray<VolumeShader*>& getVolumes() = 0;
    virtual QNDTree& getVolumeTree() = 0;
    /// The exponent on the volumes' colour.
    virtual float getColorPower() = 0;

protected:
    ~AtmosphericVolumes() = default;
};

#pragma once

#include "platform/host/core.h"
#include "platform/simulator/qnd_tree.h"
#include "platform/simulator/scene_settings.h"

/// What the main plug-in keeps for all the volumes of a scene. It is one of the host's scene objects.
class VolumeSceneManager : public Object {
public:
    static constexpr ClassId classId{0x15ea4421, 0x62877065};

    ClassId ClassID() const final { return classId; }
    /// Whether instances made at that time join the volume tree, and get their fire lights at once.
    virtual bool usesVolumeTree(Ticks time) = 0;

    std::byte reserved0[136 - sizeof(Object)]{};
    /// Holds the `SceneSetting`s.
    IParamBlock2* settings = nullptr;
    std::byte reserved1[32]{};
    /// The volumes of `volumeTree`. The main plug-in empties both before it deletes the shaders.
    ZorArray<VolumeShader*> treeVolumes;
    std::byte reserved2[72]{};
    float inverseGamma = 1.0f;
    QNDTree volumeTree;
};
static_assert(offsetof(VolumeSceneManager, settings) == 136 &&
              offsetof(VolumeSceneManager, treeVolumes) == 176 &&
              offsetof(VolumeSceneManager, inverseGamma) == 280 &&
              offsetof(VolumeSceneManager, volumeTree) == 288);

/// Null when the scene has none.
inline VolumeSceneManager* findSceneManager() {
    const HostCore& core = hostCore();
    for (int index = 0; index < core.sceneObjectCount(); ++index) {
        ReferenceTarget* object = core.sceneObject(index);
        if (object && object->ClassID() == VolumeSceneManager::classId)
            return static_cast<VolumeSceneManager*>(object);
    }
    return nullptr;
}

#pragma once

#include "platform/simulator/atmospheric_volumes.h"
#include "platform/simulator/scene_manager.h"
#include "standin/renderer/world.h"
#include "standin/simulator/render_library.h"

namespace standin {

/// The main plug-in's atmospheric effect. It hands every stretch of air that the renderer crosses to the
/// library, with the volumes that have been added.
class VolumeEffect final : public AtmosphericVolumes, public Atmosphere {
public:
    VolumeEffect(const RenderLibrary& library, VolumeSceneManager& manager)
        : library(library), manager(manager), settings{.block = manager.settings} {}

    /// These take a prepared shader. False when memory runs out.
    [[nodiscard]] bool add(IVolumeShader3dsMax& shader);
    [[nodiscard]] bool add(VolumeShader& shader, const Box& worldBox);
    void clear();
    bool isEmpty() const { return volumes.empty(); }

    void shade(RuxUtils::RuxoContext& context, const Vector& from, const Vector& to, Color& color,
               Color& opacity) override;

    bool hitsBounds(float time, const Point3& start, const Point3& direction, float length) override;
    const AtmosphericSettings& getSettings() override { return settings; }
    const ZorArray<ShadowExclusion>& getExclusions() override { return exclusions; }
    const ZorArray<VolumeShader*>& getVolumes() override { return volumes; }
    QNDTree& getVolumeTree() override { return manager.volumeTree; }
    float getColorPower() override { return 1.0f; }

private:
    const RenderLibrary& library;
    VolumeSceneManager& manager;
    const AtmosphericSettings settings;
    ZorArray<VolumeShader*> volumes;
    /// The volumes that have a fire light.
    ZorArray<ShadowExclusion> exclusions;
    Box bounds = Box::empty();
};

} // namespace standin

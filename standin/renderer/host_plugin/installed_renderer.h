#pragma once

#include "platform/renderer/host_plugin/class_ids.h"
#include "platform/renderer/host_plugin/global_context.h"
#include "standin/host/param_block.h"
#include "standin/host/scene.h"

#include <map>

namespace standin {

/// While it lives, the renderer is the scene's current one, and its global contexts answer with these
/// fields. There is one at a time, and the scene outlives it.
class InstalledRenderer final : public RuxUtils::RuxoRenderGlobalContext,
                                public RuxUtils::RuxoRenderGlobalContext2 {
public:
    /// Also lowers the abort switch of `renderProgress` and drops its messages.
    explicit InstalledRenderer(Scene& scene, RuxUtils::RuxoRenderer* core = nullptr,
                               ClassId classId = RuxUtils::rendererClassId);
    InstalledRenderer(const InstalledRenderer&) = delete;
    ~InstalledRenderer();

    RuxUtils::RuxoRenderer* getRenderer() override { return core; }
    bool fillLightRecord(RuxUtils::LightRecord& record, INode& node) override;

    /// The renderer's object in the scene. Its named settings go into its `params`.
    WithParams<HostRenderer> hostObject;
    /// Null while no render is in progress.
    RuxUtils::RuxoRenderer* core;
    bool clearsGeometry = true;
    /// The nodes that have a shutter interval of their own, in ticks from the frame's time.
    std::map<const INode*, Interval> nodeShutters;
    /// The host lights of the render.
    std::vector<LightDesc*> lights;

private:
    Scene& scene;
    std::unique_ptr<ClassDesc2> description;
};

} // namespace standin

#pragma once

#include "platform/renderer/core.h"
#include "platform/renderer/host_plugin/light_record.h"

class INode;

namespace RuxUtils {

class RuxoRenderGlobalContext {
public:
    /// Null outside a render.
    virtual RuxoRenderer* getRenderer() = 0;

protected:
    ~RuxoRenderGlobalContext() = default;
};

/// What later versions of the host plug-in added. See entry_points.h.
class RuxoRenderGlobalContext2 {
public:
    /// False when the render does not know the node.
    virtual bool fillLightRecord(LightRecord& record, INode& node) = 0;

protected:
    ~RuxoRenderGlobalContext2() = default;
};

// Imported from the renderer's host plug-in.

/// May be null.
RuxoRenderGlobalContext* getRenderGlobalContext();
/// Whether the geometry is built anew for the next frame.
bool needsClearGeometry(RuxoCore* core);
/// Whether the node has a shutter interval of its own at `time`, which is then stored in ticks.
bool getMoblurInterval(INode* node, Ticks time, double& start, double& end);

/// The renderer of the render in progress, or null.
inline RuxoRenderer* activeRenderer() {
    RuxoRenderGlobalContext* context = getRenderGlobalContext();
    return context ? context->getRenderer() : nullptr;
}

/// Null without a core, or before its render has been set up.
inline const RenderSettings* settingsOf(RuxoCore* core) {
    const SequenceData* sequence = core ? core->getSequenceData() : nullptr;
    return sequence ? &sequence->settings : nullptr;
}

} // namespace RuxUtils

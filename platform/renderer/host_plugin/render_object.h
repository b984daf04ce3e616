#pragma once

#include "platform/host/object.h"

class INode;

namespace RuxUtils {

class RuxoCore;
class RuxRenderInstance;

/// One scene object in a render. The renderer asks it for an instance for each node that shows it.
class RuxRenderObject : public HeapObject {
public:
    RuxRenderObject() = default;
    RuxRenderObject(const RuxRenderObject&) = delete;
    virtual ~RuxRenderObject();

    /// False when the object cannot be rendered.
    virtual bool init(const ObjectState& state, INode* firstNode, RuxoCore* renderCore);
    /// Null leaves the node out. Several threads may ask at once.
    virtual RuxRenderInstance* newRenderInstance(INode* instanceNode, RuxoCore* renderCore,
                                                 int32_t index) = 0;
    virtual void deleteRenderInstance(RuxRenderInstance* instance) = 0;

    virtual void renderBegin(Ticks time, RuxoCore* renderCore);
    virtual void renderEnd(RuxoCore* renderCore);
    virtual void frameBegin(Ticks time, RuxoCore* renderCore);
    virtual void frameEnd(RuxoCore* renderCore);
    virtual void updateIPRState() {}

    /// Says that the object takes the renderer's scene offset off its own positions.
    void setDoesSceneOffset(bool does);

    /// As given to `init`.
    INode* node = nullptr;
    Object* object = nullptr;
    bool doesSceneOffset = false;
};

} // namespace RuxUtils

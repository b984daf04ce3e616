#pragma once

#include "platform/host/render_instance.h"

namespace RuxUtils {

class RuxoContext;
class RuxoCore;
class RuxRenderObject;
class Shadeable;
class Volumetric;

enum class InstanceFlag : uint32_t {
    /// The instance adds primitives of its own, so the renderer asks it for no mesh.
    ownGeometry = 0x4,
};

/// One node's object in a render. The renderer calls the hooks on one thread, while no ray is traced.
class RuxRenderInstance : public RenderInstance {
public:
    RuxRenderInstance() = default;
    RuxRenderInstance(const RuxRenderInstance&) = delete;
    ~RuxRenderInstance() override;

    void init(RuxRenderObject* object, INode* instanceNode, RuxoCore* renderCore, int32_t index);
    /// Shades the context's hit with the node's material.
    void fullShade(RuxoContext& context, int32_t materialIndex);

    RenderInstance* Next() const override;
    int NumLights() const override;
    LightDesc* Light(int index) const override;
    bool CastsShadowsFrom(const ObjLightDesc& light) const override;
    INode* GetINode() const override;
    Object* GetEvalObject() const override;
    uint32_t MtlRequirements(int material, int face) const override;
    Material* GetMtl(int face) const override;

    virtual void renderBegin(Ticks time, RuxoCore* renderCore);
    virtual void frameBegin(Ticks time, RuxoCore* renderCore);
    /// Hands the instance's primitives to the geometry server.
    virtual void compileGeometry(RuxoCore* renderCore) = 0;
    virtual void frameEnd(RuxoCore* renderCore);
    virtual void renderEnd(RuxoCore* renderCore);

    RuxRenderObject* renderObject = nullptr;
    INode* node = nullptr;
    int32_t renderId = 0;
    Flags<InstanceFlag> renderFlags;
    /// Belongs to the plug-in whose object this is.
    void* instanceData = nullptr;
    /// What an instancer may set to make one instance look different from the next.
    Material* materialOverride = nullptr;
    int32_t objectId = 0;
    Color tint{1.0f};
};

/// The renderer's side of a host material.
class MaterialShading {
public:
    static constexpr uint64_t interfaceId = 0x13072004;

    virtual Shadeable& getShadeable() = 0;

protected:
    ~MaterialShading() = default;
};

/// What a node's object offers when its body is filled with a medium.
class MediumSource {
public:
    static constexpr uint64_t interfaceId = 0x13072005;

    virtual Volumetric* getMedium(RuxoContext& context) = 0;

protected:
    ~MediumSource() = default;
};

} // namespace RuxUtils

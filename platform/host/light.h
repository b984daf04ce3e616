#pragma once

#include "platform/host/interface_server.h"
#include "platform/host/types.h"

#include <algorithm>
#include <span>

class INode;
class ShadeContext;

enum class ExclusionFlag : uint32_t {
    /// The list names the only nodes that the light affects, not those that it spares.
    includes = 0x1,
    affectsLighting = 0x2,
    affectsShadows = 0x4,
};

/// The nodes that a light treats differently from the rest.
struct ExclusionList {
    Flags<ExclusionFlag> flags;
    std::span<INode* const> nodes;

    bool contains(const INode* node) const { return std::ranges::find(nodes, node) != nodes.end(); }
};

/// A light for the length of a render.
class LightDesc : public InterfaceServer {
public:
    virtual void DeleteThis() { delete this; }
    virtual intptr_t Execute(int /*command*/, uintptr_t /*argument*/) { return 0; }
    /// The light that reaches the context's point, the direction to it in the context's space, and the
    /// cosine at `normal`. False when none does.
    virtual bool Illuminate(ShadeContext& context, const Point3& normal, Color& color, Point3& direction,
                            float& cosine, float& diffuseCoefficient) = 0;
    virtual Point3 LightPosition() const { return {}; }
    virtual const ExclusionList* exclusionList() const { return nullptr; }
};

/// The light of a scene node.
class ObjLightDesc : public LightDesc {
public:
    explicit ObjLightDesc(INode* node);

    /// In world space, as of the last Update.
    Point3 LightPosition() const override;
    /// Takes the node's transform at `time`.
    virtual void Update(Ticks time);
    virtual void UpdateGlobalLightLevel(const Color& level);
    virtual void UpdateViewDepParams(const Matrix3& worldToCamera);

    INode* lightNode;
    Matrix3 lightToWorld = Matrix3::identity();
    Matrix3 lightToCamera = Matrix3::identity();
    Color globalLightLevel{1.0f};
};

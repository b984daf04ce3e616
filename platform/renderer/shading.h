#pragma once

#include "foundation/ruxutils/plugin_base.h"
#include "platform/renderer/context.h"

namespace RuxUtils {

/// What gives a hit its colour.
class Shadeable : public PluginBase {
public:
    /// Writes the context's `result`, which the renderer has reset.
    virtual void shade(RuxoContext& context, RuxoShadeData* shadeData, RuxoShadeInstance* shadeInstance) = 0;
    virtual void displace(RuxoContext&) {}
    virtual const char* getName() { return nullptr; }
    /// Whether no ray passes it, so that any hit on it ends a shadow ray.
    virtual bool isOpaque() { return false; }
};

/// Answers a material's questions about the surface at a hit.
class RuxoShadeData : public PluginBase {};

/// Answers a material's questions about how the object of a hit is placed.
class RuxoShadeInstance : public PluginBase {};

class DefaultRuxoShadeData : public PluginInterface {
public:
    static constexpr InterfaceID interfaceID = 0xFFFF0002;
    InterfaceID getInterfaceID() override { return interfaceID; }
    const char* getInterfaceName() override { return "EXT_DEFAULT_SHADE_DATA"; }

    /// From offsets around the hit point to the texture coordinates of a map channel.
    virtual Transform getLocalUVWTransform(const RuxoContext& context, int32_t channel) = 0;
    virtual Vector getMapChannelVector(const RuxoContext& context, int32_t channel) = 0;
    virtual int32_t getFaceID(const RuxoContext&) { return 0; }
    virtual int32_t getRenderID(const RuxoContext&) { return 0; }
    virtual int32_t getMapChannelCount() { return 1; }
    virtual int32_t getUserAttributeCount() { return 0; }
    virtual Transform getSmoothUVWTransform(const RuxoContext& context, int32_t channel) {
        return getLocalUVWTransform(context, channel);
    }
    virtual int32_t getObjectID(const RuxoContext&) { return 0; }
};

/// How texture coordinates change from one pixel to the next.
struct UVWDerivatives {
    Vector perPixelX{}, perPixelY{};
};

class ShadeDataBase : public RuxoShadeData, public DefaultRuxoShadeData {
public:
    PluginInterface* getInterface(InterfaceID id) override {
        if (id == DefaultRuxoShadeData::interfaceID) return static_cast<DefaultRuxoShadeData*>(this);
        return PluginBase::getInterface(id);
    }
    PluginBase* getPlugin() override { return this; }

    virtual Vector getUVW(const RuxoContext& context, int32_t channel) = 0;
    virtual UVWDerivatives getUVWDerivatives(const RuxoContext& context, int32_t channel) = 0;
    /// The world directions in which the three texture coordinates grow.
    virtual Transform getUVWBases(const RuxoContext& context, int32_t channel) = 0;
    virtual Vector getShadingNormal(const RuxoContext& context) = 0;
    virtual int32_t getMtlID(const RuxoContext&) { return 0; }
    virtual int32_t getGBufID(const RuxoContext&) { return 0; }
    virtual int32_t getSmoothingGroup(const RuxoContext&) { return 0; }
    /// One bit for each edge of the face.
    virtual int32_t getEdgeVisibility(const RuxoContext&) { return 0b111; }
    virtual void setMtlID(int32_t) {}
    virtual int32_t getSurfaceRenderID(const RuxoContext&) { return 0; }
};

/// The hit in world space.
class DefaultRuxoShadeInstance : public PluginInterface {
public:
    static constexpr InterfaceID interfaceID = 0xFFFF0001;
    InterfaceID getInterfaceID() override { return interfaceID; }
    const char* getInterfaceName() override { return "EXT_DEFAULT_SHADE_INSTANCE"; }

    virtual Vector getShadingPoint(const RuxoContext& context) = 0;
    virtual Vector getGeometricNormal(const RuxoContext& context) = 0;
    /// The normal before any bump mapping.
    virtual Vector getBaseNormal(const RuxoContext& context) = 0;
    virtual Vector getNormal(const RuxoContext& context) = 0;
};

/// Between world space and the object's own.
class ObjectShadeInstance : public PluginInterface {
public:
    static constexpr InterfaceID interfaceID = 0x77915061;
    InterfaceID getInterfaceID() override { return interfaceID; }
    const char* getInterfaceName() override { return "EXT_OBJECT_SHADE_INSTANCE"; }

    /// The hit point in the space of the object's node.
    virtual Vector getObjectPoint(const RuxoContext& context) = 0;
    virtual Vector worldToObjectVector(const RuxoContext& context, const Vector& vector) = 0;
    virtual Vector worldToObjectPoint(const RuxoContext& context, const Vector& point) = 0;
    virtual Vector objectToWorldVector(const RuxoContext& context, const Vector& vector) = 0;
    virtual Vector objectToWorldPoint(const RuxoContext& context, const Vector& point) = 0;
    /// How far the hit point moves in a frame, in world units.
    virtual Vector getVelocity(const RuxoContext& context) = 0;
    virtual Vector getUndisplacedPoint(const RuxoContext& context) = 0;
};

class ReferencedSurface : public PluginInterface {
public:
    static constexpr InterfaceID interfaceID = 0x77A1300C;
    InterfaceID getInterfaceID() override { return interfaceID; }
    const char* getInterfaceName() override { return "EXT_REFERENCED_SURFACE"; }

    /// The world point at which textures are looked up for the hit.
    virtual Vector getReferencePoint(const RuxoContext& context) = 0;
};

} // namespace RuxUtils

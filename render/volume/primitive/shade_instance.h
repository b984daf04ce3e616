/*
 * Answers a material's questions about a hit on the volume: where it lies, which way it faces, and
 * how vectors and points pass between world space and the grid. Points and normals come straight
 * from the context's hit, so the one instance inside a volume serves all of that volume's hits.
 * The placements are state that the owning volume writes before rendering and the material side
 * reads.
 */
#pragma once

#include "platform/renderer/shading.h"

class VolumeShaderRuxo;

/// Where a volume stands when the shutter opens and when it closes.
struct MotionTransforms {
    // Each transform is stored beside its inverse, so the two of a pair must be replaced together.
    struct Placement {
        Transform nodeToWorld = Transform::identity();
        Transform worldToNode = Transform::identity();
        Transform gridToWorld = Transform::identity();
        Transform worldToGrid = Transform::identity();
    };

    Placement open, close;
};

/// Tells the material of a hit how the volume is placed. The object space that it speaks of is the grid's.
class ShadeInst final : public RuxUtils::RuxoShadeInstance,
                        public RuxUtils::DefaultRuxoShadeInstance,
                        public RuxUtils::ObjectShadeInstance,
                        public RuxUtils::ReferencedSurface {
public:
    using RuxoContext = RuxUtils::RuxoContext;

    // Runs while the owner is itself still under construction, so the reference may be stored here
    // but not used.
    explicit ShadeInst(VolumeShaderRuxo& owner) : owner(owner) {}

    RuxUtils::PluginInterface* getInterface(RuxUtils::InterfaceID id) override;
    PluginBase* getPlugin() override { return this; }

    Vector getShadingPoint(const RuxoContext& context) override { return context.hit.point; }
    Vector getGeometricNormal(const RuxoContext& context) override { return context.hit.geometricNormal; }
    Vector getBaseNormal(const RuxoContext& context) override { return context.hit.normal; }
    Vector getNormal(const RuxoContext& context) override { return context.hit.normal; }

    Vector getObjectPoint(const RuxoContext& context) override;
    Vector worldToObjectVector(const RuxoContext& context, const Vector& vector) override;
    Vector worldToObjectPoint(const RuxoContext& context, const Vector& point) override;
    Vector objectToWorldVector(const RuxoContext& context, const Vector& vector) override;
    Vector objectToWorldPoint(const RuxoContext& context, const Vector& point) override;
    Vector getVelocity(const RuxoContext& context) override;
    Vector getUndisplacedPoint(const RuxoContext& context) override { return context.hit.point; }

    Vector getReferencePoint(const RuxoContext& context) override;

    // Filled by the owner's `updateMotionTransforms` and set back to identity by its `release`.
    MotionTransforms transforms;

private:
    VolumeShaderRuxo& owner;
};

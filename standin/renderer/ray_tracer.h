/*
 * Declares one object that is both the list plug-ins register primitives in and the server that
 * searches it: `nextHit` finds one hit, and `trace` composites a sequence of them. Tracing only
 * reads the list, which has no lock, so primitives may change only while no rays are under way.
 */
#pragma once

#include "platform/renderer/core.h"
#include "standin/renderer/world.h"

#include <vector>

namespace standin {

/// Keeps the primitives of plug-ins, and traces rays through them and the world's shapes.
class RayTracer final : public RuxUtils::RayServer, public RuxUtils::GeometryServer {
public:
    using DynamicPrimitive = RuxUtils::DynamicPrimitive<RuxUtils::StaticBox>;

    explicit RayTracer(const World& world) : world(world) {}

    int32_t newPrimitiveId() override { return primitiveIds++; }
    void addPrimitive(DynamicPrimitive& primitive, RuxUtils::GeometryGenerator& owner, int32_t id) override;
    void removePrimitive(DynamicPrimitive& primitive) override;

    RuxUtils::HitKind nextHit(RuxUtils::RuxoContext& context, RuxUtils::HitRecord& record) override;
    void trace(RuxUtils::RuxoContext& context) override;

    size_t primitiveCount() const { return primitives.size(); }

private:
    class Collector;

    struct Bounded {
        RuxUtils::GenericPrimitive* primitive;
        // Checked before the primitive is asked; parts loaded from one primitive share its box.
        Box bounds;
    };

    const World& world;
    std::vector<Bounded> primitives;
    int32_t primitiveIds = 0;
};

} // namespace standin

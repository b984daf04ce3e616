#pragma once

#include "platform/renderer/geometry.h"

class VolumeShaderRuxo;

/// Describes the hits on a volume to the renderer, and stands for the volume until a ray needs it.
class RuxGeomGenerator final : public RuxUtils::DynamicPrimitive<RuxUtils::StaticBox> {
public:
    explicit RuxGeomGenerator(VolumeShaderRuxo& owner) : owner(owner) {}

    bool isLoadable() override { return true; }
    void fillHitRecord(const RuxUtils::RSRay& ray, RuxUtils::HitRecord& record) override;
    RuxUtils::Shadeable* getShadeable() override;
    RuxUtils::RuxoShadeInstance* getShadeInstance() override;
    RuxUtils::RuxoShadeData* getShadeData() override;
    RuxUtils::RuxoShadeData* getOwnerData() override { return ownerData; }
    void getBBox(Box& bounds) override;
    bool isSplittable() override { return true; }
    void splitBBox(int32_t axis, float position, Box& below, Box& above) override;
    size_t expand(RuxUtils::PrimitiveCollector& collector, int32_t threadIndex) override;
    size_t collapse(RuxUtils::PrimitiveCollector& collector, int32_t threadIndex) override;

    /// The render instance sets these two when it compiles its geometry.
    int32_t id = -1;
    RuxUtils::RuxoShadeData* ownerData = nullptr;

private:
    VolumeShaderRuxo& owner;
};

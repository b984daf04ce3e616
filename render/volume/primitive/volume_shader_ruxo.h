#pragma once

#include "platform/renderer/core.h"
#include "platform/renderer/shading.h"
#include "render/volume/lighting/white_bsdf_pool.h"
#include "render/volume/primitive/geom_generator.h"
#include "render/volume/primitive/ray_data_tables.h"
#include "render/volume/primitive/shade_instance.h"
#include "volume/volume_shader.h"

/// A volume as the renderer sees it: a box whose every march step is a partly transparent hit, or in
/// isosurface mode a surface.
///
/// For a render, set `renderCore` before the grid size, create `rayDataTables` (without them nothing is
/// hit), compute the world box and add `geomGenerator` to the renderer's geometry. Render threads then
/// intersect and shade at the same time, each with state of its own.
class VolumeShaderRuxo : public RuxUtils::DynamicPrimitive<RuxUtils::StaticBox>,
                         public RuxUtils::Shadeable,
                         public VolumeShader,
                         public HeapObject {
public:
    using IlluminatorRuxo = ::IlluminatorRuxo;
    using RayData = ::RayData;
    using RuxoContext = RuxUtils::RuxoContext;

    static constexpr int32_t primitiveType = 0x4F5A2931;
    static constexpr Box emptyWorldBox{Vector(1e20f), Vector(-1e20f)};

    VolumeShaderRuxo();

    /// The next layer of the ray, or its next crossing of the isosurface.
    RuxUtils::HitKind intersect(RuxUtils::RSRay& ray) override;
    int32_t getType() override { return primitiveType; }
    void getBBox(Box& bounds) override { bounds = worldBox; }
    bool isSplittable() override { return true; }
    void splitBBox(int32_t axis, float position, Box& below, Box& above) override;

    /// Gives a hit on the isosurface the node's material.
    virtual void shadeIsosurfaceHit(RuxoContext&) {}
    /// A hit that is not accepted is fully transparent.
    virtual bool acceptsShade(RuxoContext&, RuxUtils::RuxoShadeData*, RuxUtils::RuxoShadeInstance*) {
        return true;
    }
    /// Tells a context which of the host's render instances its sample belongs to.
    virtual void setContextInstance(RuxoContext&) {}

    /// Offers `RuxUtils::BSDFInterface` while the volume has a diffuse colour.
    RuxUtils::PluginInterface* getInterface(RuxUtils::InterfaceID id) override;
    /// Turns the layer that `intersect` last found for the context's ray into the context's result.
    void shade(RuxoContext& context, RuxUtils::RuxoShadeData* shadeData,
               RuxUtils::RuxoShadeInstance* shadeInstance) override;
    const char* getName() override { return "ZorvaneGeom"; }

    /// With a `renderCore`, a cache that also keeps render channels and light selects.
    IZorGridLightCache* createGridLightCache() override;
    void release() override;

    /// Computes `worldBox` from the grid's size and placement.
    void getWorldBoundingBox(bool motionBlur);
    /// Takes the node's object-to-world transforms, and the grid's placement as it is now, into `shadeInst`.
    void updateMotionTransforms(const Transform& nodeAtOpen, const Transform& nodeAtClose);

    /// Replaces the threads' pools of BSDFs. False, and no pools, when memory runs out.
    bool createThreadShadeBlocks(int threadCount);
    void freeThreadShadeBlocks() { bsdfPool.threadShadeBlocks.clear(); }

    /// A hit on this volume at a world point, without the ray's distance and time.
    RuxUtils::HitRecord hitRecordAt(const Vector& point, const Vector& unitNormal);
    /// The medium of the node's material, or null.
    RuxUtils::Volumetric* getVolumetric() const { return static_cast<RuxUtils::Volumetric*>(volumeIdentity); }

    RuxGeomGenerator geomGenerator{*this};
    ShadeInst shadeInst{*this};
    /// These two are not owned, and null outside a render.
    RuxUtils::RuxoShadeData* instanceShadeData = nullptr;
    RuxUtils::RuxoCore* renderCore = nullptr;
    RayDataTables rayDataTables;
    /// Holds the volume over the whole shutter interval.
    Box worldBox = emptyWorldBox;

private:
    bool isHiddenFrom(const RuxoContext& context) const;

    WhiteBSDFPool bsdfPool{*this};
};

#pragma once

#include "render/volume/primitive/volume_shader_ruxo.h"
#include "standin/renderer/renderer.h"
#include "tests/support/volumes.h"
#include "volume/march/atmospheric_ray.h"

// A volume in the stand-in renderer, for tests that link `render_volume`:
//
//     standin::Renderer renderer;
//     test::RenderedVolume smoke(renderer);
//     const standin::Pixel seen = renderer.trace(test::throughSmoke);
namespace test {

/// By default a cube of 16 cells from the origin, full of white smoke that lets 0.9 through each of them.
class RenderedVolume : public VolumeOf<VolumeShaderRuxo> {
public:
    explicit RenderedVolume(standin::Renderer& renderer, const ScalarField& smoke = uniform(1.0f),
                            const Vec3i& size = Vec3i(16))
        : VolumeOf(size, smoke), renderer(renderer) {
        params.smokeExtinction = std::log(0.9f);
        renderCore = &renderer;
        if (!rayDataTables.create(renderer.sequence.threadCount) ||
            !createThreadShadeBlocks(renderer.sequence.threadCount))
            throw std::bad_alloc();
        place(Transform::identity());
    }
    ~RenderedVolume() override { leaveRenderer(); }

    void place(const Transform& gridToWorld) {
        VolumeOf::place(gridToWorld);
        getWorldBoundingBox(false);
        renderer.sequence.geometry->addPrimitive(geomGenerator, geomGenerator, 0);
    }
    void leaveRenderer() { renderer.sequence.geometry->removePrimitive(geomGenerator); }

    /// Starts with an empty cache.
    bool useLightCache() {
        flags.set(ShaderFlag::lightCache);
        setGridSize(resolution);
        return lightCache && lightCache->allocateGridLightCache(*this, resolution);
    }

    /// Turns the volume into the body in which `field` is positive.
    void makeIsosurface(const ScalarField& field) {
        flags.set(ShaderFlag::isosurface);
        params.surfLevel = 0.0f;
        bind(ChannelSlot::surface, field);
    }
    void shadeIsosurfaceHit(RuxoContext& context) override { material->shade(context); }

    std::unique_ptr<standin::SurfaceMaterial> material = std::make_unique<standin::SurfaceMaterial>();

private:
    standin::Renderer& renderer;
};

/// Along x through the middle of the default volume, which it enters at distance 4.
inline constexpr RuxUtils::Ray throughSmoke{{-4.0f, 8.0f, 8.0f}, {1.0f, 0.0f, 0.0f}};
inline constexpr standin::RayOptions asShadow{.flags = RuxUtils::RayFlag::shadow};

/// The hits of the context's ray, without shading any.
inline std::vector<RuxUtils::HitRecord> hitsAlong(RuxUtils::RuxoContext& context) {
    std::vector<RuxUtils::HitRecord> hits;
    for (RuxUtils::HitRecord hit; hits.size() < 1000; hits.push_back(hit)) {
        const RuxUtils::HitKind kind = context.sequence->rayServer->nextHit(context, hit);
        if (kind == RuxUtils::HitKind::none) break;
        context.ray.mint = hit.distance + (kind == RuxUtils::HitKind::surface ? 1e-3f : 0.0f);
    }
    return hits;
}

/// Takes a volume out of the geometry, to be shaded as the atmosphere instead.
class VolumeAtmosphere final : public standin::Atmosphere {
public:
    explicit VolumeAtmosphere(RenderedVolume& volume) : volume(&volume) {
        volume.flags.set({ShaderFlag::atmospheric, ShaderFlag::scaleTransmittance});
        volume.leaveRenderer();
    }

    void shade(RuxUtils::RuxoContext& context, const Vector& from, const Vector& to, Color& color,
               Color& opacity) override {
        IlluminatorRuxo illuminator(context, IlluminatorRuxo::Merging::onAddLightingResult);
        illuminator.begin();
        Color* wanted = context.flags.has(RuxUtils::RayFlag::shadow) ? nullptr : &color;
        shadeAtmosphericRay(nullptr, from, to, wanted, opacity, illuminator, context.time, {&volume, 1},
                            false, 1.0f, samples);
        illuminator.flushLightSelects();
    }

    int samples = 0;

private:
    VolumeShader* volume;
};

} // namespace test

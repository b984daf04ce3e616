#pragma once

#include "platform/simulator/particle_rend_data.h"
#include "render/particles/particle_core.h"
#include "render/volume/primitive/volume_shader_ruxo.h"

/// Particles as the renderer sees them: a volume whose steps are clusters of points or walls of spheres. As
/// fog they are a volume like any other. A linked liquid's shader must be a `VolumeShaderRuxo`.
class ParticleShaderRuxo : public VolumeShaderRuxo,
                           public ParticleShaderCommon,
                           public IZorvaneParticleRendData {
public:
    /// Both parts have a word of that name; the particles' is `core().flags`.
    using VolumeShaderRuxo::flags;

    ParticleShaderRuxo() { flags.set(ShaderFlag::identityTransforms); }
    ~ParticleShaderRuxo() override { freeFrameData(); }

    ParticleShaderCommon& core() { return *this; }
    const ParticleShaderCommon& core() const { return *this; }

    Color getDiffuseColor(const VolumeSample& sample) const override;
    bool isShadowExcluded(const VolumeShader* other) const override;
    /// It may also answer with a step that shows nothing, or with false before the segment is finished:
    /// the particle was dropped, or a stochastic ray went through it. The caller then marches on.
    bool marchRay(RaySegment& segment, Illuminator& illuminator, float time, bool first,
                  Color* outDiffuse) override;
    /// Leaves the step opaque, with the colour that it has before its opacity weighs it.
    void shadeSegment(RaySegment& segment, Illuminator& illuminator, float time, bool stochastic) override;
    bool integrateSegment(RaySegment& segment, Illuminator& illuminator, float time, bool first) override;

    int32_t getParticleCount() const override { return ParticleShaderCommon::getParticleCount(); }
    bool hasChannel(const char* name) const override { return ParticleShaderCommon::hasChannel(name); }
    bool getChannel(const char* name, void* destination) const override {
        return ParticleShaderCommon::getChannel(name, destination);
    }

    /// Places the primitive around the built tree, and lets it move with the linked liquid.
    void setTransform();
    /// Leaves nothing for a ray to meet, and keeps the settings.
    void dropParticles();
    /// Gives back the reference to the liquid's frame.
    void unlinkLiquid();
    /// Logs the statistics, frees all that the frame has built and restores the volume's defaults.
    void freeFrameData();

private:
    void logStatistics() const;
};

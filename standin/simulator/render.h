#pragma once

#include "platform/renderer/host_plugin/render_instance.h"
#include "platform/renderer/host_plugin/render_light.h"
#include "platform/simulator/volume_shader_interface.h"
#include "standin/simulator/stage.h"
#include "standin/simulator/volume_effect.h"

#include <list>

namespace standin {

/// One render of a stage, from its beginning to its end: the calls that the main plug-in and the renderer's
/// host plug-in make to the library. What the library has no memory for is left out of the picture.
///
/// An atmospheric volume, and each copy of an instanced one, gets a new shader for every frame. A plain node
/// that renders as a primitive keeps one shader, and the library prepares it as each frame begins.
class Render {
public:
    explicit Render(Stage& stage);
    Render(const Render&) = delete;
    ~Render();

    /// Ends the frame before, and gets everything ready for the stage's renderer to trace this one. False
    /// when the render has been aborted.
    bool beginFrame(int frame = 0);
    void endFrame();

    /// Around all the frame's volumes and particles, in world space.
    Box bounds() const;
    /// The lights of the frame's fires.
    std::span<LightDesc* const> fireLights() const { return stage.installed.lights; }

private:
    /// One shader, with what was made for it.
    struct Volume {
        StagedSimulator& simulator;
        IVolumeShader3dsMax& shader;
        bool isAtmospheric = false;
        bool lastsOneFrame = false;
        /// Null when the library gave none; the volume then does not show.
        RuxUtils::RuxRenderInstance* instance = nullptr;
        std::unique_ptr<RuxUtils::RuxRenderInstance> lightInstance = nullptr;
        RuxUtils::RuxRenderLight* fireLight = nullptr;

        bool isPrimitive() const { return instance && !isAtmospheric; }
    };

    struct Particles {
        ParticleShader& record;
        /// Null for particles that are part of the atmosphere.
        RuxUtils::RuxRenderInstance* instance;
    };

    void beginSimulator(StagedSimulator& simulator);
    void addPlainPrimitive(StagedSimulator& simulator);
    void addInstances(StagedSimulator& simulator);
    Volume* addInstance(StagedSimulator& simulator, const Transform& placement);
    RuxUtils::RuxRenderInstance* newInstance(StagedSimulator& simulator);
    void addFireLight(Volume& volume);
    void prepareFrame(Volume& volume);
    void removeFireLight(Volume& volume);
    void remove(Volume& volume);
    void beginParticles(ParticleShader& record);
    void prepareFrame(Particles& particles);
    void remove(Particles& particles);
    void abort() const;

    Stage& stage;
    RenderLibrary& library;
    Renderer& renderer;
    VolumeEffect effect;
    std::list<Volume> volumes;
    std::vector<Particles> particleShaders;
    bool inFrame = false;
};

} // namespace standin

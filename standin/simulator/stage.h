#pragma once

#include "standin/renderer/host_plugin/installed_renderer.h"
#include "standin/renderer/renderer.h"
#include "standin/simulator/fire_light.h"
#include "standin/simulator/particle_shader.h"
#include "standin/simulator/scene_manager.h"
#include "standin/simulator/simulator.h"

#include <deque>

// A render through the loaded library:
//
//     standin::RenderLibrary library;
//     standin::Stage stage(library);
//     stage.addSimulator("smoke_####.tuv").set({{"darg", 5.0}});
//     standin::Render render(stage);
//     render.beginFrame(12);
//     const standin::Image image = stage.renderer.render();

namespace standin {

/// A simulator with the node that shows it.
class StagedSimulator final : public Simulator {
public:
    explicit StagedSimulator(Scene& scene) : node(scene.addNode(u"Simulator", &object)) {}

    Node& node;
    /// Where an instancer puts copies of the node, which then does not show itself.
    std::vector<Transform> copies;
};

/// A host's scene, with the renderer and the main plug-in installed in it. There is one at a time.
class Stage {
public:
    explicit Stage(RenderLibrary& library, const RenderSetup& setup = {});
    Stage(const Stage&) = delete;

    /// `cachePath` is a file, or a pattern of frame files.
    StagedSimulator& addSimulator(std::string cachePath);
    /// A particle shader that lists the simulator's systems of those names.
    ParticleShader& addParticles(const StagedSimulator& simulator, const std::vector<std::string>& systems);

    RenderLibrary& library;
    Scene scene;
    Renderer renderer;
    InstalledRenderer installed{scene};
    SceneManager manager;
    std::deque<StagedSimulator> simulators;
    std::deque<ParticleShader> particleShaders;

private:
    FireLight::Description fireLightClass;
};

} // namespace standin

#include "standin/simulator/stage.h"

#include "standin/renderer/host_plugin/render_progress.h"
#include "standin/simulator/particle_group.h"

namespace standin {

Stage::Stage(RenderLibrary& library, const RenderSetup& setup) : library(library), renderer(setup) {
    scene.sceneObjects.push_back(&manager);
    scene.classes.push_back(&fireLightClass);
    renderer.sequence.progress = &renderProgress();
}

StagedSimulator& Stage::addSimulator(std::string cachePath) {
    StagedSimulator& simulator = simulators.emplace_back(scene);
    simulator.cachePath = std::move(cachePath);
    return simulator;
}

ParticleShader& Stage::addParticles(const StagedSimulator& simulator,
                                    const std::vector<std::string>& systems) {
    ParticleShader& particles = particleShaders.emplace_back(library, scene, u"Particles");
    for (const std::string& name : systems)
        particles.addSystem(
            scene.addNode(u"Group", &scene.make<ParticleGroup>(simulator, simulator.node, name)));
    return particles;
}

} // namespace standin

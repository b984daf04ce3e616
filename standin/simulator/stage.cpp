#include "standin/simulator/stage.h"

#include "standin/renderer/host_plugin/render_progress.h"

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

} // namespace standin

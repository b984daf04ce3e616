#include "standin/simulator/render.h"

#include "platform/renderer/host_plugin/render_object.h"
#include "platform/simulator/render_mode.h"
#include "standin/renderer/host_plugin/render_progress.h"

using RuxUtils::RuxRenderInstance;
using RuxUtils::RuxRenderLight;
using RuxUtils::RuxRenderObject;

namespace standin {
namespace {

bool isPlainPrimitive(StagedSimulator& simulator) {
    return simulator.copies.empty() && rendersAsPrimitive(renderModeOf(simulator));
}

} // namespace

Render::Render(Stage& stage)
    : stage(stage), library(stage.library), renderer(stage.renderer), effect(library, stage.manager) {
    library.globals.abortOnceWord = 0;
    renderProgress().setAbort(0);
    stage.installed.core = &renderer;
    for (StagedSimulator& simulator : stage.simulators) beginSimulator(simulator);
    for (ParticleShader& record : stage.particleShaders) beginParticles(record);
}

Render::~Render() {
    endFrame();
    for (Particles& particles : particleShaders) remove(particles);
    for (Volume& volume : volumes) remove(volume);
    for (StagedSimulator& simulator : stage.simulators) {
        if (RuxRenderObject* object = simulator.object.renderObject) object->renderEnd(&renderer);
        library.destroyRenderSpecificData(&simulator);
        simulator.keepFrame = false;
    }
    stage.installed.core = nullptr;
}

bool Render::beginFrame(int frame) {
    endFrame();
    inFrame = true;
    stage.scene.time = frame * stage.scene.frameLength;
    stage.manager.volumeTree.threadCount = renderer.sequence.threadCount;
    stage.manager.volumeTree.enabled = stage.manager.listsInstances;

    for (StagedSimulator& simulator : stage.simulators) {
        if (simulator.object.renderObject && !isPlainPrimitive(simulator)) addInstances(simulator);
    }
    for (Volume& volume : volumes) {
        if (volume.instance) prepareFrame(volume);
    }
    // The particles come last, since they need their liquid prepared.
    for (Particles& particles : particleShaders) prepareFrame(particles);
    if (!effect.isEmpty()) renderer.world.atmosphere = &effect;
    return !renderProgress().getAbort();
}

void Render::endFrame() {
    if (!std::exchange(inFrame, false)) return;
    renderer.world.atmosphere = nullptr;
    effect.clear();
    stage.manager.volumeTree.release();
    stage.manager.treeVolumes.clear();
    for (const auto& [record, instance] : particleShaders) {
        if (instance) instance->frameEnd(&renderer);
        record.shader->freeFrameData();
    }
    for (Volume& volume : volumes) {
        if (volume.isPrimitive()) volume.instance->frameEnd(&renderer);
        if (volume.lastsOneFrame) remove(volume);
    }
    volumes.remove_if([](const Volume& volume) { return volume.lastsOneFrame; });
}

Box Render::bounds() const {
    Box all = Box::empty();
    for (const Volume& volume : volumes) {
        if (volume.instance) all.grow(volume.shader.getBoundingBox());
    }
    for (const Particles& particles : particleShaders) all.grow(particles.record.bounds());
    return all;
}

void Render::beginSimulator(StagedSimulator& simulator) {
    simulator.keepFrame = true;
    simulator.flags.clear(SimulatorFlag::ignoreKeepFrame);
    simulator.dropRamps();
    if (!isRendered(&simulator.node) && !simulator.isOn("persistlights")) return;

    const Ticks time = stage.scene.time;
    RuxRenderObject* object = library.createRenderSpecificData(&simulator);
    if (!object || !object->init(simulator.node.evalWorldState(time, true), &simulator.node, &renderer))
        return abort();
    object->renderBegin(time, &renderer);
    if (isPlainPrimitive(simulator)) addPlainPrimitive(simulator);
}

void Render::addPlainPrimitive(StagedSimulator& simulator) {
    IVolumeShader3dsMax* shader = library.createVolumeShaderRuxoMax(&simulator.node, &simulator.object);
    if (!shader || !simulator.shaders.appendOrKeep(shader)) {
        library.deleteVolumeShaderRuxoMax1(shader);
        return abort();
    }
    Volume& volume = volumes.emplace_back(Volume{simulator, *shader});
    addFireLight(volume);
    volume.instance = newInstance(simulator);
}

void Render::addInstances(StagedSimulator& simulator) {
    for (const Transform& placement : simulator.copies) addInstance(simulator, placement);
    if (simulator.copies.empty()) {
        // The library prepares an atmospheric volume only for an instancer, so the node is its own one copy.
        Matrix3 placement;
        library.getSimulatorTFormIncludingXFormRuxo(&simulator.node, stage.scene.time, &placement);
        if (Volume* volume = addInstance(simulator, placement)) {
            addFireLight(*volume);
            volume->shader.setupLighting(simulator, stage.scene.time);
        }
    }
    library.setVolumeInstanceTreeMaxTransp(&simulator);
}

Render::Volume* Render::addInstance(StagedSimulator& simulator, const Transform& placement) {
    const int index = simulator.shaders.count();
    renderer.instanceTransform = placement;
    RuxRenderInstance* instance = newInstance(simulator);
    renderer.instanceTransform.reset();
    // The library may have listed a shader without giving an instance for it.
    if (simulator.shaders.count() == index) return nullptr;

    Volume& volume =
        volumes.emplace_back(Volume{.simulator = simulator,
                                    .shader = *simulator.shaders[index],
                                    .isAtmospheric = !rendersAsPrimitive(renderModeOf(simulator)),
                                    .lastsOneFrame = true,
                                    .instance = instance});
    return instance ? &volume : nullptr;
}

RuxRenderInstance* Render::newInstance(StagedSimulator& simulator) {
    RuxRenderInstance* instance = simulator.object.renderObject->newRenderInstance(
        &simulator.node, &renderer, static_cast<int32_t>(volumes.size()));
    if (instance && rendersAsPrimitive(renderModeOf(simulator)))
        instance->renderBegin(stage.scene.time, &renderer);
    return instance;
}

void Render::addFireLight(Volume& volume) {
    volume.shader.createFireLights(volume.simulator);
    for (INode* node : volume.shader.getRenderData().fireLightNodes) {
        FireLightDesc* light = static_cast<FireLight*>(node->objectReference())->createLight(library, *node);
        if (!light) return abort();
        light->Update(stage.scene.time);
        volume.fireLight = static_cast<RuxRenderLight*>(light->GetInterface(RuxRenderLight::id));
        stage.installed.lights.push_back(light);
        renderer.world.pluginLights.push_back({volume.fireLight});
    }
}

void Render::prepareFrame(Volume& volume) {
    const bool shows = isRendered(&volume.simulator.node);
    if (volume.isAtmospheric) {
        volume.lightInstance.reset(volume.shader.createLightInstance());
        if (shows && !effect.add(volume.shader)) abort();
    } else {
        volume.instance->frameBegin(stage.scene.time, &renderer);
        if (shows) volume.instance->compileGeometry(&renderer);
    }
    if (volume.fireLight) volume.fireLight->prepareForRender(&renderer);
    if (renderProgress().getAbort()) return;
    if (volume.shader.buildTransparencyMap(renderer.sequence.threadCount) == TransparencyMapResult::stopped)
        abort();
}

void Render::removeFireLight(Volume& volume) {
    std::erase_if(renderer.world.pluginLights,
                  [&](const PluginLight& listed) { return listed.light == volume.fireLight; });
    volume.shader.clearFireLightObject();
    for (INode* node : volume.shader.getRenderData().fireLightNodes) {
        auto& object = static_cast<FireLight&>(*node->objectReference());
        std::erase(stage.installed.lights, object.getLight());
        stage.scene.remove(*node);
        stage.scene.remove(object);
    }
}

void Render::remove(Volume& volume) {
    if (volume.isPrimitive()) volume.instance->renderEnd(&renderer);
    // The renderer gives back every instance that it was given; the library deletes each with its shader.
    if (volume.instance) volume.simulator.object.renderObject->deleteRenderInstance(volume.instance);
    removeFireLight(volume);
    volume.lightInstance.reset();

    ZorArray<IVolumeShader3dsMax*>& listed = volume.simulator.shaders;
    listed.removeUnordered(static_cast<int>(std::ranges::find(listed, &volume.shader) - listed.begin()));
    library.deleteVolumeShaderRuxoMax1(&volume.shader);
}

void Render::beginParticles(ParticleShader& record) {
    const Ticks time = stage.scene.time;
    RuxRenderObject* object = record.shader->getRenderObject();
    if (!object || !object->init(record.node.evalWorldState(time, true), &record.node, &renderer))
        return abort();
    object->renderBegin(time, &renderer);
    RuxRenderInstance* instance = object->newRenderInstance(&record.node, &renderer, record.node.renderId());
    if (instance) instance->renderBegin(time, &renderer);
    if (!instance && record.isOn("geommode")) abort();
    particleShaders.push_back({record, instance});
}

void Render::prepareFrame(Particles& particles) {
    const auto& [record, instance] = particles;
    record.beginFrame();
    if (instance) {
        instance->frameBegin(stage.scene.time, &renderer);
        instance->compileGeometry(&renderer);
        return;
    }
    record.shader->prepareFrame(stage.scene.time);
    const Box box = record.bounds();
    if (box.isEmpty()) return;
    // The tree holds simulators only.
    stage.manager.volumeTree.enabled = false;
    if (!effect.add(*record.shader->getVolumeShader(), box)) abort();
}

void Render::remove(Particles& particles) {
    RuxRenderObject& object = *particles.record.renderObject;
    if (particles.instance) {
        particles.instance->renderEnd(&renderer);
        object.deleteRenderInstance(particles.instance);
    }
    object.renderEnd(&renderer);
    particles.record.shader->destroyRenderObject();
}

void Render::abort() const {
    renderProgress().setAbort(1);
}

} // namespace standin

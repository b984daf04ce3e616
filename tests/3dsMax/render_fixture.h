#pragma once

#include "platform/renderer/host_plugin/render_instance.h"
#include "platform/renderer/host_plugin/render_object.h"
#include "platform/simulator/volume_shader_interface.h"
#include "standin/renderer/renderer.h"
#include "standin/simulator/scene_manager.h"
#include "tests/3dsMax/binding_fixture.h"
#include "volume/volume_shader.h"

namespace test {

/// A BindingFixture in a render, with a scene manager and a held simulator. It deletes the simulator's
/// shaders and render object.
class RenderFixture : public BindingFixture {
protected:
    /// The opacity of `cells` cells of `smokeCube`.
    static float smokeOpacity(float cells) { return 1.0f - std::pow(0.9f, cells); }
    /// The march may drop its last half cell.
    static constexpr float lastStep = 0.011f;

    RenderFixture() {
        renderer.core = &core;
        scene.sceneObjects.push_back(&manager);
        simulator.keepFrame = true;
        simulator.set({{"darg", 5.0}});
    }
    ~RenderFixture() override { deleteShaders(simulator); }

    static void deleteShaders(SimulatorRecord& owner) {
        for (IVolumeShader3dsMax* shader : owner.shaders) deleteVolumeShaderRuxoMax1(shader);
        owner.shaders.clear();
        destroyRenderSpecificData(&owner);
    }

    /// Makes the shader of the plain node, as the main plug-in does.
    IVolumeShader3dsMax& addShader() {
        IVolumeShader3dsMax* shader = createVolumeShaderRuxoMax(&node, &simulator.object);
        if (!shader || !simulator.shaders.append(shader)) throw std::bad_alloc();
        return *shader;
    }

    /// Asks for an instance of the node: as an instancer does when there is a `placement`.
    RuxUtils::RuxRenderInstance* newInstance(std::optional<Transform> placement = std::nullopt) {
        RuxUtils::RuxRenderObject* object = createRenderSpecificData(&simulator);
        if (!object || !object->init(node.evalWorldState(0, true), &node, &core)) return nullptr;
        core.instanceTransform = placement;
        RuxUtils::RuxRenderInstance* instance =
            object->newRenderInstance(&node, &core, simulator.shaders.count());
        core.instanceTransform.reset();
        return instance;
    }

    VolumeShader& volume(int index = 0) { return *simulator.shaders[index]->getVolumeShader(); }

    standin::Renderer core;
    standin::SceneManager manager;
};

} // namespace test

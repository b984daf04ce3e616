#pragma once

#include "platform/host/core.h"
#include "standin/host/history.h"
#include "standin/host/node.h"

#include <memory>
#include <vector>

namespace standin {

/// A scene and the host around it. While it lives, it is what hostCore() answers; without one, that is an
/// empty scene.
class Scene final : public HostCore {
public:
    Scene();
    Scene(const Scene&) = delete;
    /// Deletes what the scene owns, newest first.
    ~Scene();

    /// A new object that the scene owns.
    template <typename T, typename... Arguments>
    T& make(Arguments&&... arguments) {
        T* object = new T(std::forward<Arguments>(arguments)...);
        if (!object) throw std::bad_alloc();
        owned.emplace_back(object);
        return *object;
    }
    Node& addNode(std::u16string name, Object* object, const Matrix3& transform = Matrix3::identity());
    /// Deletes a node or an object that the scene owns.
    void remove(Animatable& object);

    Ticks currentTime() const override { return time; }
    Ticks ticksPerFrame() const override { return frameLength; }
    Interval animationRange() const override { return range; }
    HostRenderer* currentRenderer(bool) override { return renderer; }
    RendParams renderParams() const override { return output; }
    float renderPixelAspect() const override { return pixelAspect; }

    ClassDesc2* findClass(SuperClassId superClass, ClassId classId) const override;
    Animatable* CreateInstance(SuperClassId superClass, ClassId classId) override;
    INode* CreateObjectNode(Object* object) override;
    void AddLightToScene(INode* node) override { lights.push_back(node); }

    int sceneObjectCount() const override { return static_cast<int>(sceneObjects.size()); }
    ReferenceTarget* sceneObject(int index) const override { return sceneObjects.at(index); }
    INode* nodeByHandle(uint32_t handle) const override;
    void enumerateNodes(ITreeEnumProc& visitor) const override;

    bool isQuiet() const override { return quiet; }
    void* mainWindow() const override { return window; }
    const ColorManager* colorManager() const override { return theme; }

    Ticks time = 0;
    Ticks frameLength = 160;
    Interval range{0, 100 * 160};
    RendParams output;
    float pixelAspect = 1.0f;
    bool quiet = true;
    void* window = nullptr;
    const ColorManager* theme = nullptr;
    /// What theHold() answers.
    History history;

    // Listing something here does not make the scene own it.
    HostRenderer* renderer = nullptr;
    std::vector<ClassDesc2*> classes;
    std::vector<ReferenceTarget*> sceneObjects;
    std::vector<INode*> nodes;
    std::vector<INode*> lights;

private:
    struct Deleter {
        void operator()(Animatable* object) const { object->DeleteThis(); }
    };

    Node* newNode(std::u16string name, Object* object);

    Scene* const previous;
    std::vector<std::unique_ptr<Animatable, Deleter>> owned;
    uint32_t nextHandle = 1;
};

} // namespace standin

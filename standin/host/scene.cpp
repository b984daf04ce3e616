/*
 * Holds the objects of a scene and answers the host's global functions from the scene created
 * last. Scenes form a stack through `previous`, so they must be destroyed in the reverse order of
 * their creation. Nodes and instances made here are owned by the scene until remove() or its
 * destructor deletes them, and the public lists only point to objects.
 */
#include "standin/host/scene.h"

#include <algorithm>
#include <utility>

namespace {

standin::Scene* openScene = nullptr;
// Its constructor makes it the open scene, which gives hostCore() an answer at the bottom of the
// stack.
standin::Scene emptyScene;

} // namespace

HostCore& hostCore() {
    return *openScene;
}

Hold& theHold() {
    return openScene->history;
}

Ticks GetTicksPerFrame() {
    return hostCore().ticksPerFrame();
}

namespace standin {

Scene::Scene() : previous(std::exchange(openScene, this)) {}

Scene::~Scene() {
    // The undo history is emptied while the objects are still there.
    history.clear();
    while (!owned.empty()) remove(*owned.back());
    openScene = previous;
}

Node* Scene::newNode(std::u16string name, Object* object) {
    // Handles count up from 1, so the 0 in a parameter without a node matches none.
    Node* node = new Node(std::move(name), nextHandle++, object);
    if (!node) return nullptr;
    owned.emplace_back(node);
    nodes.push_back(node);
    return node;
}

Node& Scene::addNode(std::u16string name, Object* object, const Matrix3& transform) {
    Node* node = newNode(std::move(name), object);
    if (!node) throw std::bad_alloc();
    node->setTransform(0, transform);
    return *node;
}

void Scene::remove(Animatable& object) {
    const auto isObject = [&object](const auto& entry) { return std::to_address(entry) == &object; };
    std::erase_if(sceneObjects, isObject);
    std::erase_if(nodes, isObject);
    std::erase_if(lights, isObject);
    if (renderer == &object) renderer = nullptr;

    const auto found = std::ranges::find_if(owned, isObject);
    if (found == owned.end()) return;
    // Moved out of the list before it is deleted at the end of the function, so `owned` is already
    // consistent if the object's destructor calls back. An object that the scene does not own is
    // only taken off the lists.
    const auto doomed = std::move(*found);
    owned.erase(found);
}

ClassDesc2* Scene::findClass(SuperClassId superClass, ClassId classId) const {
    const auto found = std::ranges::find_if(classes, [&](const ClassDesc2* description) {
        return description->superClassId() == superClass && description->ClassID() == classId;
    });
    return found == classes.end() ? nullptr : *found;
}

Animatable* Scene::CreateInstance(SuperClassId superClass, ClassId classId) {
    ClassDesc2* description = findClass(superClass, classId);
    Animatable* object = description ? description->create() : nullptr;
    // The instance is owned but not listed in sceneObjects.
    if (object) owned.emplace_back(object);
    return object;
}

INode* Scene::CreateObjectNode(Object* object) {
    return newNode(u"Object", object);
}

void Scene::enumerateNodes(ITreeEnumProc& visitor) const {
    // Walks the live list, so a visitor must not add or remove nodes.
    for (INode* node : nodes)
        if (visitor.callback(node) == ITreeEnumProc::Next::abort) return;
}

INode* Scene::nodeByHandle(uint32_t handle) const {
    const auto found = std::ranges::find(nodes, handle, &INode::handle);
    return found == nodes.end() ? nullptr : *found;
}

} // namespace standin

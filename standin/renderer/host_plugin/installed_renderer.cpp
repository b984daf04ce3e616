/*
 * Publishes one renderer to the host's scene and to the plug-in entry points through a single
 * pointer. The constructor enters the class description and the host object into the scene and
 * sets the pointer, and the destructor takes all of this back. In between, the entry points answer
 * from the object's public fields; without an object they give null, ask for the geometry to be
 * cleared, and report no shutter interval.
 */
#include "standin/renderer/host_plugin/installed_renderer.h"

#include "foundation/os/module.h"
#include "platform/renderer/host_plugin/entry_points.h"
#include "standin/renderer/host_plugin/render_progress.h"

namespace {

standin::InstalledRenderer* installed = nullptr;

class RendererClass final : public ClassDesc2 {
public:
    explicit RendererClass(ClassId classId) : classId(classId) {}

    ClassId ClassID() const override { return classId; }
    SuperClassId superClassId() const override { return SuperClassId::renderer; }
    Animatable* create() override { return new standin::WithParams<HostRenderer>(classId); }
    void* moduleInstance() const override { return os::findLoadedModule(RuxUtils::hostPluginModuleName); }

private:
    ClassId classId;
};

} // namespace

namespace RuxUtils {

RuxoRenderGlobalContext* getRenderGlobalContext() {
    return installed;
}

RuxoRenderGlobalContext2* getRenderGlobalContext2() {
    return installed;
}

bool needsClearGeometry(RuxoCore*) {
    return !installed || installed->clearsGeometry;
}

bool getMoblurInterval(INode* node, Ticks time, double& start, double& end) {
    // A node without an interval of its own leaves start and end untouched.
    if (!installed || !installed->nodeShutters.contains(node)) return false;
    const Interval shutter = installed->nodeShutters.at(node);
    // The stored interval is relative to the frame: at time 800, an interval of -40 to 40 gives
    // 760 to 840.
    start = time + shutter.start;
    end = time + shutter.end;
    return true;
}

} // namespace RuxUtils

namespace standin {

InstalledRenderer::InstalledRenderer(Scene& scene, RuxUtils::RuxoRenderer* core, ClassId classId)
    : hostObject(classId), core(core), scene(scene), description(new RendererClass(classId)) {
    // Comes before the scene or the pointer is touched, so a failure here leaves nothing to undo.
    if (!description) throw std::bad_alloc();
    // The scene gets a bare pointer while `description` keeps the ownership, so the destructor has
    // to erase the entry before the member dies.
    scene.classes.push_back(description.get());
    scene.renderer = &hostObject;
    installed = this;
    renderProgress().setAbort(0);
    renderProgress().takeMessages();
}

InstalledRenderer::~InstalledRenderer() {
    installed = nullptr;
    scene.renderer = nullptr;
    std::erase(scene.classes, description.get());
}

bool InstalledRenderer::fillLightRecord(RuxUtils::LightRecord& record, INode& node) {
    // A node that this scene does not know under its handle is turned down, and the record stays
    // as it was.
    if (scene.nodeByHandle(node.handle()) != &node) return false;
    const Transform toWorld = node.objectTransform(scene.time);
    record.transforms = {toWorld, toWorld.inverse(), toWorld, toWorld.inverse()};
    record.castsShadows = node.castsShadows();
    record.visible = node.isVisibleToCamera();
    record.lights = lights;
    return true;
}

} // namespace standin

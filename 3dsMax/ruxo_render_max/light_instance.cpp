#include "3dsMax/ruxo_render_max/light_instance.h"

#include "foundation/os/module.h"
#include "foundation/ruxutils/heap_watch.h"
#include "foundation/zorutils/log.h"
#include "platform/renderer/host_plugin/class_ids.h"
#include "platform/renderer/host_plugin/entry_points.h"
#include "platform/renderer/host_plugin/global_context.h"

#include <memory>

namespace {

RuxUtils::RuxoRenderGlobalContext2* findSecondGlobalContext() {
    auto* getContext = os::findFunction<decltype(RuxUtils::getRenderGlobalContext2)>(
        os::findLoadedModule(RuxUtils::hostPluginModuleName), "getRenderGlobalContext2");
    return getContext ? getContext() : nullptr;
}

} // namespace

LightRuxoInstanceMax* LightRuxoInstanceMax::create(INode* node, bool wanted) {
    if (!wanted || !RuxUtils::isRuxoCurrentRenderer() || !isRendered(node)) return nullptr;
    const RuxUtils::HeapWatch heap;
    std::unique_ptr<LightRuxoInstanceMax> instance(new LightRuxoInstanceMax);
    if (instance && instance->describe(*node)) return instance.release();
    if (heap.ranShort()) logMessage("[WARNING] Not enough memory for the volume's list of lights!\n");
    return nullptr;
}

bool LightRuxoInstanceMax::describe(INode& lit) {
    lightRecord.name = "Zorvane";
    RuxUtils::RuxoRenderGlobalContext2* context = findSecondGlobalContext();
    if (!context || !context->fillLightRecord(lightRecord, lit) || !lightList.assign(lightRecord.lights))
        return false;
    lightRecord.lights = lightList;
    return true;
}

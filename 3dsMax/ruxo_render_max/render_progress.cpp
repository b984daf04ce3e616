/*
 * Connects the volume code to the renderer's progress callback, to learn of a stop, report errors
 * and stop the render. The callback is looked up on first need and kept until the helper is
 * deleted. Several threads may fail at once, so `abortOnce` lets only the first of them report and
 * abort.
 */
#include "3dsMax/ruxo_render_max/render_progress.h"

#include "3dsMax/ruxo_render_max/exports.h"
#include "3dsMax/ruxo_render_max/library_globals.h"
#include "foundation/os/module.h"
#include "foundation/zorutils/ui/message_box.h"
#include "foundation/zorutils/ui/ui_threads.h"
#include "platform/renderer/host_plugin/class_ids.h"
#include "platform/renderer/host_plugin/entry_points.h"

#include <atomic>
#include <memory>

using RuxUtils::ProgressCallback;

namespace {

class RenderProgressHelperRuxo final : public RenderProgressHelper, public HeapObject {
public:
    bool getAbort() override {
        ProgressCallback* callback = findRuxoProgressCallback();
        return callback && callback->getAbort() != 0;
    }

    void setAbort(int abort) override {
        if (ProgressCallback* callback = findRuxoProgressCallback()) callback->setAbort(abort);
    }

    // Only the UI thread may show a box; other threads print through the renderer. The text goes
    // in as an argument of "%s", so a percent sign in it is not read as a format.
    void reportError(const char* text) override {
        if (isUIThread()) {
            showMessageBox(text, MessageKind::error);
        } else if (ProgressCallback* callback = findRuxoProgressCallback()) {
            callback->printError("%s", text);
        }
    }
};

std::unique_ptr<RenderProgressHelperRuxo> progressHelper;
std::atomic<ProgressCallback*> knownCallback = nullptr;

// The function is looked up by name in the module that registered the renderer. A missing renderer
// class or export gives null.
ProgressCallback* askRendererModule() {
    const ClassDesc2* description = hostCore().findClass(SuperClassId::renderer, RuxUtils::rendererClassId);
    if (!description) return nullptr;
    auto* getCallback = os::findFunction<decltype(RuxUtils::getRuxoProgressCallback)>(
        description->moduleInstance(), "getRuxoProgressCallback");
    return getCallback ? getCallback() : nullptr;
}

} // namespace

ProgressCallback* findRuxoProgressCallback() {
    // The current renderer is tested on each call, so a callback that is already known is not
    // handed out while another renderer is selected.
    if (!RuxUtils::isCurrentRenderer(RuxUtils::rendererClassId)) return nullptr;
    // A failed lookup stores null, and so the next call tries again.
    if (!knownCallback) knownCallback = askRendererModule();
    return knownCallback;
}

void createRenderProgressHelper() {
    if (!progressHelper) progressHelper.reset(new RenderProgressHelperRuxo);
}

void deleteRenderProgressHelper() {
    progressHelper.reset();
    knownCallback = nullptr;
}

RenderProgressHelper* getRuxoProgressHelper() {
    return progressHelper.get();
}

bool isRenderAborted() {
    return progressHelper && progressHelper->getAbort();
}

void abortOnce(const char* text) {
    SharedGlobals* globals = sharedGlobals();
    int64_t notAborted = 0;
    // Only the change from 0 to 1 succeeds. Later callers return here and their text is dropped,
    // until something sets the word back to 0.
    if (!globals || !globals->abortOnceWord.compare_exchange_strong(notAborted, 1)) return;
    if (!progressHelper) return;
    if (text) progressHelper->reportError(text);
    progressHelper->setAbort(1);
}

void abortOutOfMemory() {
    abortOnce(
        "Out of memory during volumetric rendering initialization.\n"
        "Please disable the Volume Light Cache, do not use Grid-based Self-shadowing, and render again.");
}

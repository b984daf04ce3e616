#include "3dsMax/ruxo_render_max/exports.h"
#include "3dsMax/ruxo_render_max/library_globals.h"
#include "3dsMax/ruxo_render_max/mesh_tree/mesh_tree_max.h"
#include "3dsMax/ruxo_render_max/render_progress.h"
#include "cache/frame/registry.h"
#include "cache/io/import_libraries.h"
#include "foundation/ruxutils/thread_manager.h"
#include "foundation/zorutils/log.h"
#include "foundation/zorutils/parallel.h"
#include "foundation/zorutils/temp_folder.h"
#include "foundation/zorutils/ui/host_ui.h"
#include "foundation/zorutils/ui/ui_threads.h"
#include "platform/host/core.h"

using ZORUtils::ZorParallel;

namespace {

class HostApplicationUI final : public ZORUtils::HostUI {
public:
    bool isQuiet() const override { return hostCore().isQuiet(); }
    ZORUtils::WindowHandle mainWindow() const override { return hostCore().mainWindow(); }
    os::ModuleHandle dialogInstance() const override { return instance; }
    std::optional<ZORUtils::HostColors> colors() const override {
        const ColorManager* manager = hostCore().colorManager();
        if (!manager) return std::nullopt;
        return ZORUtils::HostColors{manager->backgroundColor(), manager->textColor()};
    }

    os::ModuleHandle instance = nullptr;
};

HostApplicationUI hostUI;
RuxUtils::ThreadManager* threadManager = nullptr;
/// Set-ups not yet released. The host sets the library up and releases it from its main thread.
int liveSetUps = 0;

/// Leaves the log where it was when the path cannot be composed whole.
void setupLogFile() {
    constexpr std::string_view name = "Zorvane 3ds Max 2019.log";
    ZorString path;
    if (getTempFolder(path).empty() || !(path += name).view().ends_with(name)) return;
    setLogFilePath(path.ptr(), OldLogLines::keep);
}

} // namespace

void zorRuxoPassGlobals(os::ModuleHandle instance, SharedGlobals* globals, FrameDataArray* frames,
                        UIThreadRecord* uiThreads) {
    hostUI.instance = instance;
    ZORUtils::setHostUI(&hostUI);
    setSharedGlobals(globals);
    setFrameDataArray(frames);
    setUIThreadRecord(uiThreads);
}

void zorRuxoInitRuxoSpecificGlobals() {
    ++liveSetUps;
    if (!threadManager) threadManager = RuxUtils::newWinThreadManager();
    ZorParallel::setThreadManager(threadManager);
    createRenderProgressHelper();
    setupLogFile();
}

void zorRuxoReleaseRuxoSpecificGlobals() {
    // Until the last set-up is released, all that they started stays. The set-ups are counted here, since
    // the thread manager that ZorParallel holds is missing when it could not be made.
    ZorParallel::releaseThreadManager();
    if (liveSetUps > 0 && --liveSetUps > 0) return;
    deleteRenderProgressHelper();
    MeshTreeMax::stopWatchingNodes();
    RuxUtils::deleteWinThreadManager(std::exchange(threadManager, nullptr));
}

int zorRuxoInitCacheIO(int flags, const char* folders, const char* suffix) {
    return CacheIO::initImportLibraries(flags, folders, suffix);
}

#pragma once

#include "3dsMax/ruxo_render_max/exports.h"
#include "cache/frame/registry.h"
#include "foundation/zorutils/ui/ui_threads.h"
#include "standin/simulator/parameter_logger.h"

#include <memory>

namespace standin {

/// zorvane_ruxo, loaded by name and set up, with the constructing thread as its user-interface thread. It
/// must outlive everything that it makes, and so every stage and simulator. There is one at a time.
class RenderLibrary {
public:
    /// Throws `std::runtime_error` when the library or one of its exports is missing.
    RenderLibrary();
    RenderLibrary(const RenderLibrary&) = delete;
    ~RenderLibrary();

    Globals globals;
    FrameDataArray frames;
    UIThreadRecord uiThreads;

private:
    struct Unloader {
        void operator()(os::ModuleHandle handle) const { os::freeModule(handle); }
    };

    static os::ModuleHandle load();
    void* findExport(const char* name) const;

    const std::unique_ptr<void, Unloader> module{load()};

public:
#define ZORVANE_EXPORT(name)                                                                                 \
    decltype(::name)* const name = reinterpret_cast<decltype(::name)*>(findExport(#name))
    ZORVANE_EXPORT(acquireMotionBlurSettingsRuxo);
    ZORVANE_EXPORT(atmosParticleBuildPerFrameData);
    ZORVANE_EXPORT(atmosVolumeShadeRuxo);
    ZORVANE_EXPORT(checkRuxoAssetPath);
    ZORVANE_EXPORT(createFireLightsBaseRuxoMax);
    ZORVANE_EXPORT(createOceanCameraForRuxo);
    ZORVANE_EXPORT(createParticleShaderRuxoMax);
    ZORVANE_EXPORT(createRenderSpecificData);
    ZORVANE_EXPORT(createVolumeShaderRuxoMax);
    ZORVANE_EXPORT(deleteParticleShaderRuxoMax);
    ZORVANE_EXPORT(deleteVolumeShaderRuxoMax1);
    ZORVANE_EXPORT(deleteVolumeShaderRuxoMax2);
    ZORVANE_EXPORT(destroyRenderSpecificData);
    ZORVANE_EXPORT(getRuxoMotionBlurTime);
    ZORVANE_EXPORT(getRuxoProgressHelper);
    ZORVANE_EXPORT(getRuxoThreadIndex);
    ZORVANE_EXPORT(getSimulatorTFormIncludingXFormRuxo);
    ZORVANE_EXPORT(isRuxoDRServer);
    ZORVANE_EXPORT(setVolumeInstanceTreeMaxTransp);
    ZORVANE_EXPORT(zorRuxoInitCacheIO);
    ZORVANE_EXPORT(zorRuxoInitRuxoSpecificGlobals);
    ZORVANE_EXPORT(zorRuxoPassGlobals);
    ZORVANE_EXPORT(zorRuxoReleaseRuxoSpecificGlobals);
#undef ZORVANE_EXPORT
};

} // namespace standin

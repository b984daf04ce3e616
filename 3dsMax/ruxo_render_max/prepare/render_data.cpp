/*
 * Takes one shader from the simulator's settings to a state ready for rendering at one time.
 * `prepareRenderData` skips work already done and turns a stopped pass into an abort, while
 * `Preparer::run` goes through the steps in a fixed order and ends at the first that fails. The
 * colour and opacity ramps belong to the simulator and are shared by its shaders, so running out
 * of memory here affects the siblings as well.
 */
#include "3dsMax/ruxo_render_max/prepare/render_data.h"

#include "3dsMax/ruxo_render_max/parameter_log.h"
#include "3dsMax/ruxo_render_max/prepare/channel_sources.h"
#include "3dsMax/ruxo_render_max/prepare/frame_setup.h"
#include "3dsMax/ruxo_render_max/prepare/placement.h"
#include "3dsMax/ruxo_render_max/prepare/render_cutter.h"
#include "3dsMax/ruxo_render_max/prepare/render_parameters.h"
#include "3dsMax/ruxo_render_max/prepare/settings_checks.h"
#include "3dsMax/ruxo_render_max/prepare/texture_maps.h"
#include "3dsMax/ruxo_render_max/render_progress.h"
#include "3dsMax/ruxo_render_max/simulator_messages.h"
#include "foundation/zorutils/log.h"
#include "volume/volume_shader.h"

namespace {

/// A map that the shading reads only under one of some flags.
struct ShadingMap {
    TextureMap map;
    const char* name;
    Flags<ShaderFlag> readUnder;
};

constexpr ShadingMap shadingMaps[] = {
    {TextureMap::emission, "etxt", {ShaderFlag::emissionFromMap, ShaderFlag::emissionTimesMap}},
    {TextureMap::fireOpacity, "ettxt", {ShaderFlag::fireOpacityFromMap, ShaderFlag::fireOpacityTimesMap}},
    {TextureMap::diffuse, "dtxt", {ShaderFlag::diffuseFromMap, ShaderFlag::diffuseTimesMap}},
    {TextureMap::opacity, "ttxt", {ShaderFlag::opacityFromMap, ShaderFlag::opacityTimesMap}},
    {TextureMap::surface, "stex", ShaderFlag::surfaceFromMap},
};

/// The preparation of one shader for one time.
class Preparer {
public:
    Preparer(SimulatorRecord& simulator, VolumeShaderRenderData& data, Ticks time,
             const PrepareOptions& options)
        : simulator(simulator), data(data), shader(*data.shader), time(time), options(options) {}

    Preparation run(bool withSources);

private:
    // With `fullPreparation`, `noDisplacement` is `unlessHeld`: for a held record this gives false
    // and the displacement runs, for any other it gives true and the displacement is left out.
    bool applies(Applies option) const {
        return option == Applies::always || (option == Applies::unlessHeld && !simulator.isHeld());
    }

    void buildRamps();
    void takeMaps();
    void prepareMaps();
    bool displace();
    void checkSettings();
    bool allocateLightCache();
    void freeRamps();

    SimulatorRecord& simulator;
    VolumeShaderRenderData& data;
    VolumeShader& shader;
    const Ticks time;
    const PrepareOptions& options;
};

// The frame is loaded first because the ramps, the parameters and the placement all read
// `currentFrame()`. `prepareMaps` has to follow `copyRenderParameters`, which starts the shader's
// flags afresh, as those flags decide which maps are prepared.
Preparation Preparer::run(bool withSources) {
    IVolumeShader3dsMax& iface = *data.iface;
    logNodeParameters(simulator.hostReferenceMaker(), data.node, time);
    setupFrame(simulator, time, applies(options.previewLoad) ? LoaderMode::preview : LoaderMode::render);
    iface.setupThreadBlocks(simulator.isHeld());
    if (withSources) buildRamps();
    takeMaps();
    copyRenderParameters(shader, simulator, time, withSources);
    // `applyRenderCutter` returns early when there is no cutter and leaves this pointer alone, so
    // one from an earlier preparation would otherwise stay in use.
    shader.cutterTree = nullptr;
    iface.applyGIProperties(data.node);

    // The displacement pass evaluates maps, and they need to know where the grid lies.
    prepareMaps();
    placeAtRest(data, simulator, time);
    if (!displace()) return Preparation::stopped;

    // With a static transform the grid stays where `placeAtRest` put it, with motion blur off.
    if (!applies(options.staticTransform) && !setupMotionBlur(data, simulator, time))
        return Preparation::stopped;
    if (!applies(options.noGizmo)) applyRenderCutter(shader, simulator, data.node, time);
    // The checks may change the shader, for instance its fire opacity mode, so they run before the
    // light cache and the lights are set up.
    if (simulator.currentFrame()) checkSettings();
    if (!applies(options.noLightCache) && !allocateLightCache()) return Preparation::outOfMemory;
    if (!applies(options.noLighting) && !iface.setupLighting(simulator, time)) return Preparation::stopped;
    return Preparation::done;
}

// The channel ranges are set anew on each call, but a ramp is built only where the record has
// none. Ramps therefore last over several times and shaders until `freeRamps` sets them to null.
void Preparer::buildRamps() {
    for (const RampSource source : {RampSource::emission, RampSource::diffuse, RampSource::opacity}) {
        setChannelRange(simulator, source, simulator.currentFrame());
    }
    if (!simulator.emissionSource) simulator.buildEmissionSource(time);
    if (!simulator.colorSource) simulator.buildColorSource(time);
    if (!simulator.opacitySource) simulator.buildOpacitySource(time);
}

// Clearing the whole set first leaves the fine displacement map null when displacement is off,
// which `prepareTexmap` accepts.
void Preparer::takeMaps() {
    data.textures = {};
    for (const ShadingMap& entry : shadingMaps) data.textures[entry.map] = simulator.getTexmap(entry.name);
    if (simulator.isOn("displacement", time))
        data.textures[TextureMap::fineDisplacement] = simulator.getTexmap("displ2");
}

// A map that no flag asks for is not loaded. The fine displacement map stands outside the table
// because no shader flag governs it.
void Preparer::prepareMaps() {
    for (const ShadingMap& entry : shadingMaps) {
        if (shader.flags.hasAny(entry.readUnder)) prepareTexmap(data.textures[entry.map], time);
    }
    prepareTexmap(data.textures[TextureMap::fineDisplacement], time);
}

/// False when the user stopped it.
bool Preparer::displace() {
    // A multiplier of zero would move nothing, so the pass is skipped and counts as a success.
    if (applies(options.noDisplacement) || !simulator.isOn("displacement") || shader.params.displMul == 0.0f)
        return true;
    shader.params.displ2d = static_cast<DisplacementMode>(simulator.getInt("displ2d"));
    // `calcDisplacementLevels` returns true when it was stopped, the reverse of what this method
    // reports.
    return !shader.calcDisplacementLevels(applies(options.displacementOption));
}

void Preparer::checkSettings() {
    const bool quiet = applies(options.quietChecks);
    data.iface->checkRenderSettings(simulator, quiet);
    checkFireOpacityMode(data, simulator, quiet);
}

bool Preparer::allocateLightCache() {
    // True stands for "nothing went wrong": the cache was not wanted, the shader has no cache
    // object, or the allocation succeeded. Only a failed allocation goes on to the clean-up below.
    const bool wanted = shader.flags.has(ShaderFlag::lightCache) && !shader.flags.has(ShaderFlag::isosurface);
    if (!wanted || !shader.lightCache || shader.lightCache->allocateGridLightCache(shader, shader.resolution))
        return true;
    shader.flags.clear(ShaderFlag::lightCache);
    shader.outOfMemory = true;
    freeRamps();
    return false;
}

/// Every shader of the simulator points at the same ramps, so all of them have to be prepared again.
void Preparer::freeRamps() {
    // The shaders drop their pointers before the memory goes, so none is left pointing at a freed
    // ramp. Resetting `preparedTime` keeps `prepareRenderData` from skipping a sibling that was
    // ready for the same time.
    const auto forgetRamps = [](VolumeShaderRenderData& user) {
        user.shader->emissionColorTable = user.shader->diffuseColorTable = nullptr;
        user.shader->emissionExtinctionTable = user.shader->opacityExtinctionTable = nullptr;
        user.preparedTime = noTime;
    };
    forgetRamps(data);
    for (IVolumeShader3dsMax* sibling : simulator.shaders) forgetRamps(sibling->getRenderData());

    // The exchange leaves null in the record, which is how `buildRamps` knows that a ramp has to
    // be built again.
    RuxUtils::heapFree(std::exchange(simulator.emissionSource, nullptr));
    RuxUtils::heapFree(std::exchange(simulator.emissionSource2, nullptr));
    RuxUtils::heapFree(std::exchange(simulator.colorSource, nullptr));
    RuxUtils::heapFree(std::exchange(simulator.opacitySource, nullptr));
}

} // namespace

Preparation prepareRenderData(SimulatorRecord& simulator, IVolumeShader3dsMax& shader, Ticks time,
                              bool withSources, const PrepareOptions& options) {
    VolumeShaderRenderData& data = shader.getRenderData();
    // A second call for the same time is skipped whatever its options or `withSources` say. To
    // prepare the shader differently for that time, `preparedTime` has to be reset first.
    if (data.shader->flags.has(ShaderFlag::gridSetUp) && time == data.preparedTime) {
        logMessage("skip prepareRenderData() preparedTime:%d t:%d\n", data.preparedTime, time);
        return Preparation::skipped;
    }
    logMessage("prepareRenderData() of %s %d\n", nodeNameOf(data.node).ptr(), time);
    data.preparedTime = time;
    data.shader->outOfMemory = false;

    const Preparation outcome = Preparer(simulator, data, time, options).run(withSources);
    // The time was noted before the run, so a failure has to take it back, or the next call would
    // take a half-prepared shader for a ready one.
    if (outcome != Preparation::done) data.preparedTime = noTime;
    if (outcome == Preparation::stopped) abortOnce();
    return outcome;
}

/*
 * Turns a shader's particle systems into what one frame renders: sphere or point records in a
 * tree, or a fog grid. FrameBuild runs the stages in order: set up, collect, multiply, make fog,
 * optimize, build the tree. Fog and multiplied particles are first collected raw, and others go
 * straight to records. The jobs that collect find their input in the record's reader and the
 * shader's collectionSettings, so both must be filled in before they start. A false result from a
 * stage ends the build, and the frame's data are then freed.
 */
#include "3dsMax/ruxo_render_max/exports.h"
#include "3dsMax/ruxo_render_max/library_globals.h"
#include "3dsMax/ruxo_render_max/particles/particle_frame.h"
#include "3dsMax/ruxo_render_max/particles/particle_placement.h"
#include "3dsMax/ruxo_render_max/particles/particle_shader_max.h"
#include "3dsMax/ruxo_render_max/render_progress.h"
#include "3dsMax/ruxo_render_max/shader_progress.h"
#include "3dsMax/ruxo_render_max/simulator_messages.h"
#include "foundation/ruxutils/text.h"
#include "volume/progress_scope.h"

#include <cstring>

using RuxUtils::ProgressCallback;
using ZORUtils::ZorParallel;

namespace {

constexpr int messageSize = 1024;

/// The warnings that a particle shader can mute. Stored scenes hold these numbers.
enum class ParticleMessage : int32_t {
    foamWithoutLiquid = 1,
    displacedPoints = 2,
    noVelocity = 3,
    noAge = 4,
};

// The index list stays empty here because each system brings its own, which collectSystem fills
// in. The sampler is held by address, so it has to outlive the build. The "ignoresize" setting
// counts in point mode and reads as off in the others.
CollectionSettings readCollectionSettings(ParticleShaderRecord& record, ParticleMode mode, Ticks time) {
    return {.time = static_cast<double>(time),
            .displacementSampler = &record.displacementSampler(),
            .particleIndexList = {},
            .vertoffs = record.getFloat("vertoffs", time),
            .szlimit = record.getFloat("szlimit", time),
            .sizeByAge = record.isOn("szmul_pa"),
            .szmul = record.getFloat("szmul", time),
            .szadd = record.getFloat("szadd", time),
            .cntmul = record.getFloat("cntmul", time),
            .pvar = record.getFloat("pvar", time),
            .szvar = record.getFloat("szvar", time),
            .szdist = record.getFloat("szdist", time),
            .ignoresize = mode == ParticleMode::points && record.isOn("ignoresize"),
            .mbstep = record.getFloat("mbstep", time),
            .mblimit = record.getInt("mblimit", time)};
}

void copyCoreSettings(ParticleShaderCommon& core, ParameterAccessor& settings, Ticks time) {
    core.cntmulIncMeth = settings.isOn("cntmul_inc_meth", time);
    core.cntmulIncNbrs = settings.getInt("cntmul_inc_nbrs", time);
    core.ptAlpha = clampOrLow(settings.getFloat("ptAlpha", time), 0.0f, 1.0f);
    // With zero as its first argument, std::max turns NaN into 0 as well as negative values,
    // because a comparison with NaN is false: -2 and NaN both become 0. The same holds for the two
    // lines below.
    core.ptSize = std::max(0.0f, settings.getFloat("ptSize", time));
    core.ptShadStren = std::max(0.0f, settings.getFloat("ptShadStren", time));
    core.ptSizeExtra = std::max(0.0f, settings.getFloat("ptSizeExtra", time));
}

/// The build of one frame. A stage returns false when it was stopped or failed, and has then reported that.
class FrameBuild {
public:
    FrameBuild(ParticleShaderRecord& record, ParticleShaderRuxoMax& shader)
        : record(record), shader(shader), data(shader.getRenderData()), settings(shader.collectionSettings),
          time(data.preparedTime), name(nodeNameOf(data.node)) {}
    FrameBuild(const FrameBuild&) = delete;
    // Runs on every way out of a build, early returns included, so that neither the reader nor the
    // jobs are left over for the next one.
    ~FrameBuild() {
        record.reader.reset();
        shader.deleteJobs();
    }

    bool run();

private:
    bool isFog() const { return shader.mode == ParticleMode::fog; }
    bool multiplies() const { return settings.cntmul > 1.0f; }

    void setUp();
    bool collectSystems();
    bool collectSystem(ParticleSystemReader& reader);
    bool multiply();
    bool buildFog();
    bool optimize();
    bool buildTree();

    template <typename Work>
    bool runPass(const char* title, int64_t total, const char* outOfMemoryText, Work work);
    void runCollection(CollectionPass pass, int32_t count, int jobs, ProgressCallback* callback);

    void warnOfMissingChannels(const ParticleSystemReader& reader, const char* system);
    void warnOfLiquid();
    void warn(ParticleMessage message, const char* text);

    ParticleShaderRecord& record;
    ParticleShaderRuxoMax& shader;
    ParticleShaderRenderData& data;
    CollectionSettings& settings;
    const Ticks time;
    const ZorString name;
    bool progressAllowed = true;
    bool warningsAllowed = true;
    bool sawFoam = false;
};

// The order matters: the liquid warnings need the foam names seen during collection, and the raw
// particles can be released only after multiply and buildFog have used them.
bool FrameBuild::run() {
    setUp();
    if (!collectSystems()) return false;
    // Records and raw positions are both checked, since fog and multiplied particles exist only in
    // raw form at this stage. An empty frame counts as a success.
    if (shader.getParticleCount() == 0 && shader.rawPositions.empty()) return true;
    warnOfLiquid();
    if (multiplies() && !multiply()) return false;
    if (isFog() && !buildFog()) return false;
    shader.releaseRawParticles();
    if (getOptionsByte()) return true;

    if (shader.isSphereMode() && record.isOn("optimize") && !optimize()) return false;
    // Fog needs its bounding box but no tree. Its maps were already placed in buildFog, while the
    // other modes have theirs placed in buildTree.
    if (isFog())
        shader.updateBoundingBox();
    else if (!buildTree())
        return false;
    if (shader.mode == ParticleMode::points) shader.checkCameraType();
    logMessage("#~buildPerFrameData %s ^^^^^^^^^\n", name.ptr());
    return true;
}

// The renderer is bound first because it decides whether progress may be shown. setupShutter has
// to come before placeMeshes, which uses the shutter's centre and length to find where the meshes
// are when it opens and closes.
void FrameBuild::setUp() {
    shader.bindRenderer(progressAllowed, warningsAllowed);
    // The tree's build asks the window even when it is not shown, and an earlier build may have been
    // cancelled.
    if (data.progressWindow) data.progressWindow->setAbort(0);
    shader.createLightInstance();
    setupShutter(shader, record);
    placeMeshes(shader);
    shader.dropParticles();
    settings = readCollectionSettings(record, shader.mode, time);
    copyCoreSettings(shader, record, time);
}

bool FrameBuild::collectSystems() {
    for (int index = 0, count = record.getCount("part_systems"); index < count; ++index) {
        // The reader is kept in the record because the jobs fetch it from there. A missing or
        // invalid reader is passed over, and the remaining systems are still collected.
        record.reader.reset(record.getParticleReader(record.getNode("part_systems", time, index)));
        if (record.reader && record.reader->isValid() && !collectSystem(*record.reader)) return false;
    }
    record.reader.reset();
    return true;
}

bool FrameBuild::collectSystem(ParticleSystemReader& reader) {
    ZorString system;
    reader.getName(system);
    // The name alone decides what counts as foam, and it is tested before the count, so an empty
    // foam system counts too.
    if (std::strstr(system.ptr(), "Foam")) sawFoam = true;
    bool sequential = false;
    const int32_t count =
        reader.prepareCollection(record.getReaderContext(), time, 0, sequential, record.particleIndexList);
    if (count == 0) logMessage("[INFO] Skipping empty particle system %s\n", system.ptr());
    if (count <= 0) return true;

    reader.beginCollection();
    warnOfMissingChannels(reader, system.ptr());
    logMessage("[INFO] Particles to collect: %d\n", count);
    settings.particleIndexList = record.particleIndexList;
    // Fog and multiplication work on raw particles. With neither, the records are written directly
    // and no second pass is needed.
    const CollectionPass pass =
        isFog() || multiplies() ? CollectionPass::readerToRaw : CollectionPass::readerToRecords;
    const bool collected =
        runPass("Collecting Particles", count,
                "Not enough memory to collect the Zorvane particles! The particles will not be rendered.",
                [&](ProgressCallback* callback) {
                    // prepareCollection may have asked for sequential reading, and then a single
                    // job does all the work.
                    runCollection(pass, count, sequential ? 1 : ZorParallel::allThreads, callback);
                });
    if (collected) reader.endCollection();
    return collected;
}

// multiplyCount works on the raw particles and returns the new count, which is the range of the
// second pass that turns them into records. Fog is made from raw particles and stops after the
// first pass.
bool FrameBuild::multiply() {
    int32_t count = 0;
    if (!runPass(
            "Multiplying particle count", shader.rawPositions.count(),
            "Not enough memory to multiply the count of Zorvane particles! The particles will not be "
            "rendered.",
            [&](ProgressCallback* callback) { count = shader.multiplyCount(settings.cntmul, callback); }))
        return false;
    if (isFog() || count == 0) return true;
    return runPass("Transferring Multiplied Particles", count,
                   "Not enough memory to gather the multiplied Zorvane particles! The particles will not be "
                   "rendered.",
                   [&](ProgressCallback* callback) {
                       runCollection(CollectionPass::rawToRecords, count, ZorParallel::allThreads, callback);
                   });
}

bool FrameBuild::buildFog() {
    constexpr float renderStep = 0.8f;

    // The grid has to be set up before placeMaps, which reads the shader's gridBox for the texture
    // box.
    shader.setupFogGrid(shader, record.getFloat("fogres", time), renderStep);
    placeMaps(shader);
    const float density = record.getFloat("fogmult", time) * record.getFloat("fogmult_legacy", time);
    ProgressCallback* window = progressAllowed ? getProgressWindow(data.progressWindow) : nullptr;
    if (!shader.buildFog(shader, name.ptr(), density, window, true)) {
        showMessageBox(
            "Could not allocate enough memory for the Particle Shader Fog! It will be disabled for "
            "this render!\nPlease increase the Fog Voxel Size and try again.",
            MessageKind::error);
        shader.notifyRenderer("");
        return false;
    }
    // buildFog can return true although the user has cancelled, so the window is asked separately.
    if (!window || window->getAbort() == 0) return true;
    abortOnce();
    return false;
}

bool FrameBuild::optimize() {
    return runPass("Optimizing Particle Congestion", shader.spheres.count(),
                   "Not enough memory to optimize the particle congestion of the Zorvane particles! The "
                   "particles will not be rendered.",
                   [&](ProgressCallback* callback) { shader.optimizeSizes(callback); });
}

bool FrameBuild::buildTree() {
    return runPass("Building Tree", ZORUtils::ZorKDTree::fullProgress,
                   "Not enough memory to prepare the Zorvane particles! The particles will not be rendered.",
                   [&](ProgressCallback*) {
                       shader.buildParticleTree(shader);
                       shader.setTransforms();
                       placeMaps(shader);
                   });
}

/// Shows `work(ProgressCallback*)` in the progress window, and reports how it ended.
template <typename Work>
bool FrameBuild::runPass(const char* title, int64_t total, const char* outOfMemoryText, Work work) {
    char text[messageSize];
    RuxUtils::safeSnprintf(text, messageSize, "%s: %s", name.ptr(), title);
    std::optional<ProgressScope> progress;
    // Where progress is not allowed the scope stays empty and the work gets a null callback, so
    // each pass has to accept one.
    if (progressAllowed) progress.emplace(shader, text).setTotal(total);
    work(progress ? progress->callback() : nullptr);
    const bool stopped = progress && progress->aborted();
    progress.reset();

    // A cancelled window means the user stopped the pass, and the render is aborted. An abort
    // request without that is reported to the renderer as a lack of memory.
    if (stopped)
        abortOnce();
    else if (shader.abortRequested())
        shader.notifyRenderer(outOfMemoryText);
    return !stopped && !shader.abortRequested();
}

void FrameBuild::runCollection(CollectionPass pass, int32_t count, int jobs, ProgressCallback* callback) {
    shader.setupThreads(jobs);
    shader.splitRange(count);
    shader.run(static_cast<int>(pass), callback);
}

// setupShutter has settled motionBlurOn by now, so the velocity warning follows the "moblur"
// setting as well as the renderer. One system can cause both warnings.
void FrameBuild::warnOfMissingChannels(const ParticleSystemReader& reader, const char* system) {
    char text[messageSize];
    if (shader.params.motionBlurOn && !reader.hasVelocities()) {
        RuxUtils::safeSnprintf(
            text, messageSize,
            "%s: There is no Particle Velocity in the particle system:\n%s.\n"
            "Motion Blur for this system will be disabled for this frame.\n"
            "Please enable Particle Velocity export from the Output rollout and simulate again before "
            "rendering.",
            name.ptr(), system);
        warn(ParticleMessage::noVelocity, text);
    }
    if (settings.sizeByAge && !reader.hasAges()) {
        RuxUtils::safeSnprintf(
            text, messageSize,
            "%s: There is no Particle Age in the particle system: %s.\n"
            "Size animation by Particle Age for this system will be disabled for this frame.\n"
            "Please enable Particle Age export from the Output rollout and simulate again before rendering.",
            name.ptr(), system);
        warn(ParticleMessage::noAge, text);
    }
}

void FrameBuild::warnOfLiquid() {
    // The two warnings exclude each other: this one needs foam and no liquid, the next one a
    // liquid and no foam.
    if (sawFoam && !shader.liquidShader && shader.flags.has(ShaderFlag::atmospheric)) {
        warn(ParticleMessage::foamWithoutLiquid,
             "Rendering foam with no Liquid Simulator specified will have no proper color tint, in case of "
             "colored liquid.\nPlease connect a Liquid Simulator in the Particle Shader.");
    }
    if (!sawFoam && shader.liquidShader && record.displacementOn && shader.mode == ParticleMode::points) {
        warn(ParticleMessage::displacedPoints,
             "Rendering mist/splash in point mode with Liquid Simulator specified will consume additional "
             "memory for the displacement. You may disable the Liquid Simulator option to prevent this.");
    }
}

void FrameBuild::warn(ParticleMessage message, const char* text) {
    if (warningsAllowed) showRecordMessage(record, text, static_cast<int>(message), MessageKind::warning);
}

} // namespace

void buildPerFrameData(ParticleShaderRecord& record) {
    const RuxUtils::CriticalSectionLock lock(particleBuildLock());
    ParticleShaderRuxoMax* shader = ParticleShaderRuxoMax::of(record);
    if (!shader || !shader->getRenderData().node || !record.buildEnabled) return;
    // The temporary FrameBuild is destroyed at the end of the condition, so the reader and the
    // jobs are gone before the frame's data are freed.
    if (!FrameBuild(record, *shader).run()) shader->freeFrameData();
}

// The time passed in is ignored. The build uses the time last given to prepareRenderData, which
// therefore has to run first.
void atmosParticleBuildPerFrameData(ParticleShaderRecord* record, Ticks) {
    if (record) buildPerFrameData(*record);
}

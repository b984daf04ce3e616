/*
 * Marches rays through particles and shades their hits in one pass or in two. `marchRay` hands fog
 * to the volume code and the other modes to the point or sphere shading. When a ray only looks for
 * hits, the segment's state is stored first, and `shadeSegment` later rewinds to it and marches
 * the same step again for its colour. This needs the record to stay untouched between the two
 * calls. The remaining methods place the primitive around the tree and take the frame's data down
 * again.
 */
#include "render/particles/shading/particle_shader_ruxo.h"

#include "cache/frame/registry.h"
#include "foundation/zorutils/log.h"
#include "render/particles/shading/particle_call.h"

namespace {

// The record lies in the segment and not with the thread: rays that light one step are marched, and
// recorded, before the next step of their parent is shaded.
void recordCall(RaySegment& segment, float time, bool first) {
    const ParticleRayState& state = segment.particles;
    segment.recordedCall = {segment.flags, segment.t(), state.transmission, state.current, state.previous,
                            time,          first};
}

void rewindToRecordedCall(RaySegment& segment) {
    const RecordedParticleCall& call = segment.recordedCall;
    segment.flags = call.flags;
    segment.t() = call.t;
    segment.particles.transmission = call.transmission;
    segment.particles.current = call.current;
    segment.particles.previous = call.previous;
}

} // namespace

Color ParticleShaderRuxo::getDiffuseColor(const VolumeSample& sample) const {
    if (!core().flags.has(ParticleFlag::colorMap)) return VolumeShader::getDiffuseColor(sample);
    return SampleTexture(ParticleMap::color, sample.uvw, sample.gridPoint).color;
}

bool ParticleShaderRuxo::isShadowExcluded(const VolumeShader* other) const {
    return liquidShader && other == liquidShader && flags.has(ShaderFlag::noLiquidShadows);
}

bool ParticleShaderRuxo::marchRay(RaySegment& segment, Illuminator& illuminator, float time, bool first,
                                  Color* outDiffuse) {
    // A still tree is searched at time 0, and a recorded call then holds that time too.
    if (!sphereTree.isMoving()) time = 0.0f;
    steps.add(illuminator.threadIndex, segment.isShading(), 1);
    segment.flags.clear(SegmentFlag::hasVelocity);

    const ParticleCall call{*this, *this, segment, illuminator, first, outDiffuse};
    // Unless scattering is ray traced, `diffuseGain` stands in for it and these rays end here. The
    // test comes before the fog branch, so it ends them in fog as well.
    if (call.isGiRay() && params.noScatter != Scattering::rayTraced) {
        segment.finish();
        return false;
    }
    if (mode == ParticleMode::fog)
        return VolumeShader::marchRay(segment, illuminator, time, first, outDiffuse);
    // The state must be stored before the shading, which moves the segment on.
    if (call.isRecorded()) recordCall(segment, time, first);
    return mode == ParticleMode::points ? shadePoints(call) : shadeSpheres(call, time);
}

void ParticleShaderRuxo::shadeSegment(RaySegment& segment, Illuminator& illuminator, float time,
                                      bool stochastic) {
    if (mode == ParticleMode::fog) return VolumeShader::shadeSegment(segment, illuminator, time, stochastic);

    rewindToRecordedCall(segment);
    // Set after the rewind, which would overwrite it. It makes `isRecorded` false, so this march
    // works out the colour and leaves the record alone.
    segment.flags.set(SegmentFlag::reshading);
    marchRay(segment, illuminator, segment.recordedCall.time, segment.recordedCall.first, nullptr);
    segment.flags.clear(SegmentFlag::reshading);
    // The march has weighted the colour by opacity: colour 0.1 at opacity 0.25 becomes 0.4 at
    // opacity 1. A step without opacity turns black.
    segment.stepColour = divideOrZero(segment.stepColour, segment.stepOpacity);
    segment.stepOpacity = Color(1.0f);
}

bool ParticleShaderRuxo::integrateSegment(RaySegment& segment, Illuminator& illuminator, float time,
                                          bool first) {
    if (mode == ParticleMode::fog) return VolumeShader::integrateSegment(segment, illuminator, time, first);
    return marchRay(segment, illuminator, time, first, nullptr);
}

void ParticleShaderRuxo::setTransform() {
    // The particles lie in world space, hence the equal boxes and identity transforms. A linked
    // liquid's transforms come last, to take the place of the identities.
    worldBox = gridBox;
    updateMotionTransforms(Transform::identity(), Transform::identity());
    if (liquidShader)
        shadeInst.transforms = static_cast<VolumeShaderRuxo*>(liquidShader)->shadeInst.transforms;
}

// The link to the liquid stays; only `unlinkLiquid` ends it.
void ParticleShaderRuxo::dropParticles() {
    releaseParticles();
    releaseChannels();
    fogDensity.release();
    flags.clear(ShaderFlag::gridSetUp);
    gridBox = {};
    worldBox = emptyWorldBox;
}

void ParticleShaderRuxo::unlinkLiquid() {
    // The member is null before the release runs, so a second call has no reference left to give
    // back.
    releaseFrameData(std::exchange(liquidFrame, nullptr));
    liquidShader = nullptr;
}

// The destructor calls this too, possibly after an earlier call. The statistics are logged before
// anything is released.
void ParticleShaderRuxo::freeFrameData() {
    logStatistics();
    dropParticles();
    unlinkLiquid();
    release();
}

void ParticleShaderRuxo::logStatistics() const {
    // The address is cut to 32 bits, so it is just a label in the log. In each pair the shadow
    // count comes first.
    logMessage("# Particle Shader %x stats (shadow/direct):\n steps:%u/%u collected prt:%u/%u cycles:%u/%u\n",
               static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this)), steps.shadow(), steps.direct(),
               collectedParticles.shadow(), collectedParticles.direct(), cycles.shadow(), cycles.direct());
}

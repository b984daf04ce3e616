/*
 * Makes the liquid grid of a blended frame, and where possible its colour and viscosity, from the
 * particles already in the result. `rebuildLiquidGrids` sorts these once into a `HalfGrid` that
 * all steps read. It has to run after the particles are blended and before the stages that fill
 * the remaining channels. An empty `BlendFailure` means success or nothing to do.
 */
#include "cache/process/liquid_rebuild.h"

#include "cache/process/liquid_surface.h"
#include "cache/process/particle_values.h"

using namespace GridChannels;
using ParticlesToGrid::HalfGrid;

namespace {

/// Gives the result the channel's grid, which the other stages then leave alone.
bool takeOver(Blend& blend, Enum channel) {
    blend.channels &= ~bit(channel);
    return blend.result.channels[channel].allocate(blend.result.resolution);
}

BlendFailure rebuildColor(Blend& blend, const HalfGrid& particles, ZorvaneFramePartSys& liquid) {
    const auto* colors = reinterpret_cast<const Vector*>(liquid.getChannelData(ParticleChannels::color));
    // One vector per particle supplies all three colours, so they are rebuilt together or not at
    // all. The test must precede `takeOver`, which clears the bits it reads.
    if ((blend.channels & colorMask) != colorMask || !colors) return std::nullopt;
    if (!takeOver(blend, ChRed)) return blendOutOfMemory("GridChannels::ChRed");
    if (!takeOver(blend, ChGreen)) return blendOutOfMemory("GridChannels::ChGreen");
    if (!takeOver(blend, ChBlue)) return blendOutOfMemory("GridChannels::ChBlue");

    ZeroedArray<Vector, int64_t> cells;
    if (!spreadParticleValues(particles, colors, cells)) return blendOutOfMemory("RGB to grid buffers");
    ZORUtils::parallelFor("VectorGridToCacheChannelMT", cells.count(), [&](ZORUtils::Job& job) {
        for (int component = 0; component < 3; ++component) {
            // Splits the interleaved vectors into three grids. This needs green and blue to follow
            // red directly in the channel numbering.
            float* channel = blend.resultCells(ChRed + component);
            for (int64_t i = job.begin; i < job.end; ++i) channel[i] = cells[i][component];
        }
    });
    return std::nullopt;
}

BlendFailure rebuildViscosity(Blend& blend, const HalfGrid& particles, ZorvaneFramePartSys& liquid) {
    const float* viscosities = liquid.getChannelData(ParticleChannels::viscosity);
    if (!blend.takesPart(ChVisc) || !viscosities) return std::nullopt;
    if (!takeOver(blend, ChVisc)) return blendOutOfMemory("GridChannels::ChVisc");
    // One float per particle can be spread straight into the channel's cells, without the buffer
    // that the colours need.
    if (!spreadParticleValues(particles, viscosities, blend.result.channels[ChVisc].data->cells))
        return blendOutOfMemory("viscosity to grid buffers");
    return std::nullopt;
}

} // namespace

BlendFailure rebuildLiquidGrids(Blend& blend) {
    ZorvaneFramePartSys* liquid = blend.takesPart(ChT) ? blend.result.findParticleSystem("Liquid") : nullptr;
    const float* positions = liquid ? liquid->getChannelData(ParticleChannels::position) : nullptr;
    // Returns before any channel is taken over, so without positions they all still take part in
    // the later stages.
    if (!positions) return std::nullopt;

    HalfGrid particles(blend.result.resolution, {reinterpret_cast<const Vector*>(positions),
                                                 static_cast<size_t>(liquid->numParticles)});
    if (!particles.build()) return blendOutOfMemory("blended frame's grid");
    // `takeOver` has to come first, because it allocates the cells that `fitLiquidSurface` writes.
    if (!takeOver(blend, ChT) || !fitLiquidSurface(particles, blend.resultCells(ChT)))
        return blendOutOfMemory("GridChannels::ChT");
    if (BlendFailure failure = rebuildColor(blend, particles, *liquid)) return failure;
    return rebuildViscosity(blend, particles, *liquid);
}

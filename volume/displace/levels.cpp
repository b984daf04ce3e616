#include "volume/displace/displacement_stages.h"

namespace {

void dropFields(VolumeShader& shader) {
    shader.displacementOffsets.clear();
    shader.displacementDirections.clear();
}

/// Computes what the displacement mode needs to know of each cell.
PassResult calcFields(VolumeShader& shader, TextureMap level, DisplacementTime time, bool noProgressObject) {
    switch (shader.params.displ2d) {
    case DisplacementMode::alongGradient: dropFields(shader); return PassResult::done;
    case DisplacementMode::vectorAtSample: return PassResult::done;
    case DisplacementMode::vectorAtSurface: return calcVectorDisplacement(shader, level);
    default: return calcSurfaceFields(shader, level, time, noProgressObject);
    }
}

PassResult calcDisplacement(VolumeShader& shader, TextureMap level, DisplacementTime time,
                            bool noProgressObject) {
    const PassResult fields = calcFields(shader, level, time, noProgressObject);
    if (fields != PassResult::done || time == DisplacementTime::atSample) return fields;
    return bakeDisplacedChannels(shader, level);
}

constexpr const char* displacementProduct = "the displacement";

bool endsPass(PassResult result) {
    return result == PassResult::stopped || result == PassResult::outOfMemory;
}

PassResult calcLevels(VolumeShader& shader, bool noProgressObject) {
    // A surface that comes from a map has no channel to bake into.
    for (const TextureMap level : {TextureMap::coarseDisplacement, TextureMap::middleDisplacement}) {
        if (shader.flags.has(ShaderFlag::surfaceFromMap) || !shader.hasTexture(level)) continue;
        const PassResult result = calcDisplacement(shader, level, DisplacementTime::baked, noProgressObject);
        if (result == PassResult::stopped) return result;
        // A level that runs short leaves the channels as they were, and the other levels still move them.
        if (result == PassResult::outOfMemory) reportPass(result, displacementProduct);
    }
    if (!shader.hasTexture(TextureMap::fineDisplacement)) return PassResult::skipped;

    // Without fields, samples are still displaced along the surface channel's gradient.
    const PassResult result =
        calcDisplacement(shader, TextureMap::fineDisplacement, DisplacementTime::atSample, noProgressObject);
    return endsPass(result) ? result : PassResult::done;
}

} // namespace

bool VolumeShader::calcDisplacementLevels(bool noProgressObject) {
    flags.clear(ShaderFlag::displacement);
    const PassResult result =
        resolution.cellCount() > 0 ? calcLevels(*this, noProgressObject) : PassResult::skipped;
    if (result == PassResult::done)
        flags.set(ShaderFlag::displacement);
    else
        dropFields(*this);
    return reportPass(result, displacementProduct);
}

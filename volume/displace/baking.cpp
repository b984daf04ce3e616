/*
 * Applies one displacement level by resampling the shader's channels into `workChannels` and then
 * setting the copies as the shader's channels. Cells are baked in parallel: each reads the
 * channels as they were and writes only at its own index, so no cell depends on another's result.
 */
#include "grid/cell_range.h"
#include "grid/cell_strides.h"
#include "volume/displace/displacement_stages.h"

namespace {

/// The unit direction in which the surface channel falls, by the differences to the cells before this one.
Vector downhillAt(const GridChannelData<float>& surface, int64_t index, const Vec3i& cell) {
    const float here = surface.valueAt(index);
    Vector fall{};
    for (int axis = 0; axis < 3; ++axis) {
        // The first cell along an axis has none before it, so that component stays 0. A drop from
        // 5 to 3 gives +2, which points onward, where the channel falls.
        if (cell[axis] > 0) fall[axis] = surface.valueAt(index - strideOf(surface.res, axis)) - here;
    }
    return normalize(fall);
}

/// How far the level moves the fluid that ends up in a cell, before `displMul`.
Vector displacementAt(const VolumeShader& shader, TextureMap level, int64_t index, const Vec3i& cell) {
    // Baked maps are read by position alone.
    const auto mapAt = [&](const Vector& point) {
        return shader.SampleTexture(level, Vector{}, point).color;
    };
    switch (shader.params.displ2d) {
    case DisplacementMode::alongGradient:
        return downhillAt(*shader.channels[ChannelSlot::surface].data, index, cell) *
               mapAt(cell.toVector()).mean();
    case DisplacementMode::vectorAtSample: return toVector(mapAt(cell.toVector()));
    case DisplacementMode::vectorAtSurface: return toVector(mapAt(shader.displacementOffsets[index]));
    // Far from the surface the direction is zero, so the cell is not displaced.
    default: return shader.displacementDirections[index] * mapAt(shader.displacementOffsets[index]).mean();
    }
}

void bakeCell(VolumeShader& shader, TextureMap level, int64_t index, const Vec3i& cell) {
    constexpr SampleMask rawSlots = {SampleFlag::emission, SampleFlag::diffuse,        SampleFlag::opacity,
                                     SampleFlag::surface,  SampleFlag::noDisplacement, SampleFlag::noRemap};
    // Looks back to where the content comes from, so each cell gets a value: for cell 10, a
    // displacement of 1.5 and a `displMul` of 2, the sample is taken at 7.
    const Vector origin =
        cell.toVector() - displacementAt(shader, level, index, cell) * shader.params.displMul;
    VolumeSample sample;
    shader.sampleChannels(origin, sample, rawSlots, nullptr, 0.0f, ownSampler);
    for (int slot = 0; slot < remappedSlotCount; ++slot)
        shader.workChannels[slot].data->cells[index] = sample.values[slot];
}

} // namespace

PassResult bakeDisplacedChannels(VolumeShader& shader, TextureMap level) {
    if (shader.params.displ2d == DisplacementMode::alongGradient &&
        !shader.channels[ChannelSlot::surface].present)
        return PassResult::skipped;

    const Vec3i& res = shader.resolution;
    auto& baked = shader.workChannels;
    const bool hasRoom =
        std::ranges::all_of(baked, [&](GridChannelProxy<float>& grid) { return grid.allocate(res); });
    if (hasRoom) {
        forEachCellInParallel("MTBakeDisplacement", res, [&](int64_t index, const Vec3i& cell) {
            bakeCell(shader, level, index, cell);
        });
        // Waits for the whole pass, because bakeCell samples these same slots.
        for (int slot = 0; slot < remappedSlotCount; ++slot)
            shader.setChannel(nullptr, static_cast<ChannelSlot>(slot), baked[slot]);
    }
    // Also frees the grids that were obtained before an allocation failed.
    for (GridChannelProxy<float>& grid : baked) grid.release();
    return hasRoom ? PassResult::done : PassResult::outOfMemory;
}

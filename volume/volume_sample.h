#pragma once

#include "foundation/ruxutils/enum_array.h"
#include "foundation/zorutils/vocabulary.h"

/// The roles in which a shader holds cache channels.
enum class ChannelSlot : int32_t {
    emission = 0,
    diffuse = 1,
    opacity = 2,
    surface = 3,
    red = 4,
    green = 5,
    blue = 6,
    /// The x velocity, which the host binding holds for motion blur. The shading does not read it.
    velocity = 7,
    textureU = 12,
    textureV = 13,
    textureW = 14,
    count = 15,
};

/// The slots from `emission` to `surface`, whose values are remapped after sampling.
inline constexpr int remappedSlotCount = 4;
/// The slots from `emission` to `blue`, which a `VolumeSample` holds.
inline constexpr int sampledSlotCount = 7;

/// What `sampleChannels` is asked for.
enum class SampleFlag : uint32_t {
    emission = 0x1,
    diffuse = 0x2,
    opacity = 0x4,
    surface = 0x8,
    /// Red, green and blue, which the trilinear sampler weights by the opacity channel.
    colors = 0x70,
    anySlot = 0x7fff,
    noDisplacement = 0x8000,
    noRemap = 0x10000,
    wrapX = 0x20000,
    wrapY = 0x40000,
    wrapZ = 0x80000,
};
using SampleMask = Flags<SampleFlag>;

constexpr SampleMask maskOf(ChannelSlot slot) {
    return SampleMask::fromBits(1u << static_cast<int>(slot));
}

/// Takes a channel's value into the range of its ramp.
struct ValueRemap {
    float offset = 0.0f;
    float scale = 1.0f;

    constexpr bool isIdentity() const { return scale == 1.0f && offset == 0.0f; }
    constexpr float apply(float value) const { return value * scale + offset; }
};

/// The channels at one point.
struct VolumeSample {
    /// Slots that were not asked for hold 0.
    RuxUtils::EnumArray<ChannelSlot, float, sampledSlotCount> values{};
    /// Where the values were read, after displacement and motion blur.
    Vector gridPoint{};
    Vector uvw{};

    constexpr Color color() const {
        return {values[ChannelSlot::red], values[ChannelSlot::green], values[ChannelSlot::blue]};
    }
};
static_assert(sizeof(VolumeSample) == 52);

/// How the displacement map moves one sample, in cells. All zero where no direction is found.
struct PointDisplacement {
    Vector offset{};
    /// Where the map was read; the displaced point for `DisplacementMode::vectorAtSample`.
    Vector base{};
    /// A unit vector, or the offset itself when the map holds vectors.
    Vector direction{};
    /// The offset is `direction` times this.
    float amount = 0.0f;
};

/// The entries of each of a shader's ramps, which span the values 0 to 1.
inline constexpr int rampSize = 8000;

constexpr int rampIndex(float value) {
    return static_cast<int>(clampOrLow(value * rampSize + 0.5f, 0.0f, rampSize - 1));
}

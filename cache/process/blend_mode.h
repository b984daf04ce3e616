#pragma once

#include <cstdint>

enum class GridBlend : uint8_t {
    linear = 0,
    /// Along matches between the frames, searched from the earlier one's velocity once for the pair.
    velocity = 1,
    /// Each cell is traced into both frames along the blended velocity.
    precise = 2,
    none = 3,
};

enum class ParticleBlend : uint8_t {
    /// Particles of the same ID are interpolated.
    pairing = 0,
    /// Each ID is taken whole from one frame or the other.
    selection = 1,
    none = 2,
};

struct BlendMode {
    GridBlend grids = GridBlend::linear;
    ParticleBlend particles = ParticleBlend::pairing;

    /// From the "frmblend" parameter, whose low byte is for the grids and whose second for the particles.
    static constexpr BlendMode fromParameter(int32_t value) {
        return {static_cast<GridBlend>(value & 0xFF), static_cast<ParticleBlend>(value >> 8 & 0xFF)};
    }
    constexpr bool operator==(const BlendMode&) const = default;
};

/// Makes only the header values and the grid's box.
inline constexpr BlendMode headerOnlyBlend{GridBlend::none, ParticleBlend::none};
/// Fades between two frames that are not neighbours in time.
inline constexpr BlendMode loopFadeBlend{GridBlend::linear, ParticleBlend::selection};

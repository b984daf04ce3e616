#pragma once

#include "volume/lighting/scattering.h"
#include "volume/shader_params.h"

#include <optional>

// The two ways in which a ray of a fire's light fades in smoke. Each has a value that the ray carries from
// cell to cell, and a `marker` for the cells that the ray has not reached.

/// The four cells of the previous plane between which a ray passes, with their bilinear weights times
/// `total`.
struct CellsBehind {
    Float4 values;
    Float4 weights;
    float total;
};

/// Smoke only absorbs. The value is the fraction of the light that is left.
struct TransmittanceVariant {
    static constexpr float marker = 0.0f;
    /// Whether the empty cell at which a line ends holds a value for the lines beside it.
    static constexpr bool keepsLastEmptyCell = false;

    static float atSource(float transmittance) { return transmittance; }
    static float attenuate(float value, float transmittance) { return value * transmittance; }

    static float interpolate(const CellsBehind& cells) {
        float sum = 0.0f;
#pragma GCC unroll 4
        for (size_t i = 0; i < cells.values.size(); ++i) sum += cells.values[i] * cells.weights[i];
        return sum / cells.total;
    }

    std::optional<Color> transmitted(float value) const {
        return Color(value);
    }
    /// What is compared with the threshold in an empty cell.
    static float strength(const Color& transmitted) {
        return transmitted.r;
    }
};

/// Smoke also scatters, so light goes deeper the brighter the smoke is. The value is the sum of the opacities
/// that the ray has met.
class OpacityVariant {
public:
    static constexpr float marker = -1.0f;
    static constexpr bool keepsLastEmptyCell = true;

    explicit OpacityVariant(const VolumeShaderParams& params) : opacityScale(1.0f / sqr(params.transfOwn)) {
        table[0] = Color(1.0f);
        for (int depth = 1; depth < tableSize; ++depth) {
            for (int channel = 0; channel < 3; ++channel)
                table[depth][channel] =
                    scatteredTransmittance(static_cast<float>(depth), params.simpleColor[channel]);
        }
        for (int depth = 0; depth + 1 < tableSize; ++depth) slopes[depth] = table[depth + 1] - table[depth];
    }

    static float atSource(float transmittance) { return 1.0f - transmittance; }
    static float attenuate(float value, float transmittance) { return value + (1.0f - transmittance); }

    static float interpolate(const CellsBehind& cells) {
        float sum = 0.0f;
        float used = 0.0f;
#pragma GCC unroll 4
        for (size_t i = 0; i < cells.values.size(); ++i) {
            const float weight = cells.values[i] == marker ? 0.0f : cells.weights[i];
            sum += cells.values[i] * weight;
            used += weight;
        }
        return sum / used;
    }

    /// Empty at a depth beyond the table, where the ray ends.
    std::optional<Color> transmitted(float value) const {
        const float depth = value * opacityScale;
        if (!(depth >= 0.0f && depth < tableSize)) return {};
        const int row = static_cast<int>(depth);
        return table[row] + slopes[row] * (depth - static_cast<float>(row));
    }
    static float strength(const Color& transmitted) {
        return transmitted.sum();
    }

private:
    static constexpr int tableSize = 100;

    float opacityScale;
    std::array<Color, tableSize> table;
    std::array<Color, tableSize> slopes{};
};

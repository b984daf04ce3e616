#pragma once

// What every implementation of the light cache does with a cell.
#include "grid/cell_weights.h"
#include "volume/volume_shader.h"

#include <atomic>
#include <optional>

/// The light of one cell. Render threads read and fill it without a lock.
class CachedLight {
public:
    /// Nothing until the cell has been computed.
    std::optional<Color> load() const {
        const float r = component(light.r).load(std::memory_order_acquire);
        if (r == notComputed || std::isnan(r)) return {};
        return Color(r, component(light.g).load(std::memory_order_relaxed),
                     component(light.b).load(std::memory_order_relaxed));
    }

    /// Does nothing when another thread has been quicker.
    void publish(const Color& value) {
        if (load()) return;
        component(light.g).store(value.g, std::memory_order_relaxed);
        component(light.b).store(value.b, std::memory_order_relaxed);
        // Red marks the cell as computed, so it becomes visible last.
        component(light.r).store(value.r, std::memory_order_release);
    }

private:
    static constexpr float notComputed = -1.0f;

    static std::atomic_ref<float> component(float& value) { return std::atomic_ref(value); }

    mutable Color light{notComputed};
};
static_assert(sizeof(CachedLight) == sizeof(Color));

/// The sample index with which a cell is lit, so that its light depends on no ray and no thread.
uint32_t cellSeed(int64_t cellIndex);

/// Lights cells for one look-up. While it lives, the illuminator's samples bypass the cache.
class CellLighting {
public:
    CellLighting(const VolumeShader& shader, Illuminator& illuminator);
    CellLighting(const CellLighting&) = delete;
    CellLighting& operator=(const CellLighting&) = delete;
    ~CellLighting();

    /// The light on a white sample at the cell, the fire's own included. Nothing when it is too bright to be
    /// blended with its neighbours.
    std::optional<Color> light(const CellCorner& corner, RuxUtils::LightingResult* lightSelects = nullptr);
    /// Cells are lit through a dark filter, which makes the renderer take fewer samples. This undoes it, for
    /// the channels and light selects that `light` has filled.
    float gain() const { return 1.0f / filter; }

private:
    const VolumeShader& shader;
    Illuminator& illuminator;
    const float filter;
    const bool wasBypassing;
};

/// The light on a white sample, for a cache that has no cells.
Color lightWithoutCells(const VolumeShader& shader, const Vector& gridPoint, Illuminator& illuminator);

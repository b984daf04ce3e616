#pragma once

#include "foundation/zorutils/vocabulary.h"

#include <random>
#include <vector>

namespace test {

/// Repeatable random inputs, the same on every system.
class Random {
public:
    explicit Random(uint32_t seed = 1) : engine(seed) {}

    uint32_t word() { return static_cast<uint32_t>(engine()); }
    /// In [0, count).
    int below(int count) { return static_cast<int>(word() % static_cast<uint32_t>(count)); }
    /// In [low, high).
    float uniform(float low = 0.0f, float high = 1.0f) {
        return low + (high - low) * static_cast<float>(word() >> 8) * 0x1p-24f;
    }
    /// In the cube [low, high) on every axis.
    Vector point(float low = 0.0f, float high = 1.0f) {
        return {uniform(low, high), uniform(low, high), uniform(low, high)};
    }
    std::vector<Vector> points(size_t count, float low = 0.0f, float high = 1.0f) {
        std::vector<Vector> cloud(count);
        for (Vector& each : cloud) each = point(low, high);
        return cloud;
    }
    /// Uniform over the unit sphere.
    Vector direction() {
        const float z = uniform(-1.0f, 1.0f);
        const float angle = uniform(0.0f, 2.0f * pi);
        const float radius = std::sqrt(1.0f - z * z);
        return {radius * std::cos(angle), radius * std::sin(angle), z};
    }

private:
    std::mt19937 engine;
};

} // namespace test

#pragma once

#include "foundation/zorutils/vocabulary.h"
#include "tests/support/random.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace bench {

/// The grid that the sampler comparisons read.
inline constexpr Vec3i sampledResolution{128};

inline float sampledField(const Vector& p) {
    return 2.0f + std::sin(p.x * 0.11f) * std::cos(p.y * 0.07f + p.z * 0.05f);
}

/// Points half a cell apart along rays through the grid's interior, as a ray march visits them.
inline std::vector<Vector> pointsAlongRays() {
    constexpr int rayCount = 400;
    const Box interior{Vector(1.0f), sampledResolution.toVector() - Vector(3.0f)};
    test::Random random;
    std::vector<Vector> points;
    for (int ray = 0; ray < rayCount; ++ray) {
        const Vector step = random.direction() * 0.5f;
        for (Vector p = random.point(20.0f, 108.0f); interior.contains(p); p += step) points.push_back(p);
    }
    return points;
}

/// Times `sample(const Vector&)` over all those points.
template <typename Sample>
void sampleAlongRays(benchmark::State& state, Sample sample) {
    static const std::vector<Vector> points = pointsAlongRays();
    for (auto _ : state) {
        float sum = 0.0f;
        for (const Vector& p : points) sum += sample(p);
        benchmark::DoNotOptimize(sum);
    }
}

// The yardsticks from OpenVDB, which have a source of their own because its headers compile slowly.
void sampleWithOpenVdbBox(benchmark::State& state);
void sampleWithOpenVdbQuadratic(benchmark::State& state);

} // namespace bench

#include "grid/grid_channels.h"
#include "standin/preview/gallery/noise.h"
#include "standin/preview/gallery/procedural_caches.h"

namespace standin {
namespace {

float plumeDensity(const Vector& p, float cellSize) {
    // The column widens as it rises, and the wind leans on it.
    const float radius = 0.04f + 0.24f * p.z;
    const Vector axis(0.2f * sqr(p.z) + 0.03f * std::sin(8.0f * p.z) * p.z, 0.0f, p.z);
    const Vector across = (p - axis) / radius;
    if (lengthSqr(across) > sqr(1.7f)) return 0.0f;

    // In these coordinates the column is a cylinder of radius 1, so its billows grow with it.
    const Vector column = across + Vector(0.0f, 0.0f, 4.5f * std::log(radius) + 0.4f * p.z * across.x);
    const Vector q = column + vectorNoise(column * 0.6f, 2) * 0.22f;
    const float head = std::max(p.z - 0.85f, 0.0f) / radius;
    const float surface = 0.25f + 1.15f * billows(q * 1.2f, 4);
    const float depth = (surface - std::sqrt(sqr(q.x) + sqr(q.y) + sqr(head))) * radius;
    // The older smoke has thinned, and frays at its edge.
    const float age = smoothStep(0.3f, 1.2f, p.z);
    const float frayed = depth + age * 0.03f * fractalNoise(q * 6.0f, 3);
    return smoothStep(0.0f, 2.0f * cellSize + 0.04f * age, frayed) * mix(1.0f, 0.4f, age);
}

constexpr float ringHeight = 0.72f, ringRadius = 0.19f;

/// From the nearest point on the core of the mushroom's ring.
Vector fromRing(const Vector& p) {
    return p - (normalizeOrX(Vector{p.x, p.y, 0.0f}) * ringRadius + Vector(0.0f, 0.0f, ringHeight));
}

float mushroomDensity(const Vector& p) {
    const float cap =
        0.13f - std::min(length(fromRing(p)), length(p - Vector(0.0f, 0.0f, ringHeight + 0.02f)) - 0.04f);
    const float stalkRadius = 0.045f + 0.14f * std::exp(-12.0f * p.z);
    const float stalk = stalkRadius - length(Vector(p.x, p.y, std::max(p.z - ringHeight, 0.0f)));
    const float depth = std::max(cap, stalk);
    if (depth < -0.07f) return 0.0f;
    return smoothStep(-0.015f, 0.03f, depth + 0.09f * (billows(p * 8.0f, 2) - 0.45f));
}

/// In units a second: the ring rolls outwards over its top, and everything rises.
Vector mushroomVelocity(const Vector& p) {
    const Vector around = normalizeOrX(Vector{-p.y, p.x, 0.0f});
    const Vector roll = cross(around, fromRing(p)) * smoothStep(0.4f, 0.2f, length(fromRing(p)));
    return roll * 16.0f + Vector(0.0f, 0.0f, 3.0f * smoothStep(0.0f, 0.4f, p.z));
}

} // namespace

TuvoFrame makePlume(int cellsHigh) {
    constexpr Box bounds{{-0.34f, -0.46f, 0.0f}, {0.74f, 0.46f, 1.36f}};
    const float cellSize = bounds.size().z / static_cast<float>(cellsHigh);
    TuvoFrame frame = frameAround(bounds, 1.0f / cellSize);
    fillChannels(frame, {GridChannels::ChSmoke},
                 [&](const Vector& p) { return std::array{plumeDensity(p, cellSize)}; });
    return frame;
}

TuvoFrame makeMushroom() {
    using namespace GridChannels;
    constexpr float cellsPerUnit = 90.0f;
    TuvoFrame frame = frameAround({{-0.46f, -0.46f, 0.0f}, {0.46f, 0.46f, 1.05f}}, cellsPerUnit);
    fillChannels(frame, {ChSmoke, ChVelX, ChVelY, ChVelZ}, [](const Vector& p) {
        const Vector velocity = mushroomVelocity(p) * cellsPerUnit;
        return std::array{mushroomDensity(p), velocity.x, velocity.y, velocity.z};
    });
    return frame;
}

} // namespace standin

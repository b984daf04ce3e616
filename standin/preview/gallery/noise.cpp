/*
 * Two sources feed these noises: stb's Perlin noise, and a hash that places one point in each unit
 * cube. The vector noise reads the fractal one at three places far apart, and the curl noise takes
 * differences of the vector one. They keep no state, so that a place has the same value whichever
 * cell or thread asks for it.
 */
#include "standin/preview/gallery/noise.h"

#include "standin/renderer/hash_sampler.h"

#define STB_PERLIN_IMPLEMENTATION
#include <stb_perlin.h>

namespace standin {
namespace {

/// The squared distance to the nearest of a set of points, of which each unit cube holds one.
float nearestPointSqr(const Vector& p) {
    const Vector corner(std::floor(p.x), std::floor(p.y), std::floor(p.z));
    float nearest = largeFloat;
    for (int neighbor = 0; neighbor < 27; ++neighbor) {
        const Vector cube = corner + (Vec3i(3).cellAt(neighbor) - Vec3i(1)).toVector();
        // By way of a signed integer, as converting a negative float straight to an unsigned one
        // is undefined.
        const auto word = [](float index) { return static_cast<uint32_t>(static_cast<int32_t>(index)); };
        const uint32_t bits = hashPair(word(cube.x) + (word(cube.y) << 16), word(cube.z));
        // Three separate runs of ten bits, each divided by 1024, place the point from 0 up to but
        // not including 1 along each axis of its cube.
        const auto tenBits = [bits](int first) { return static_cast<float>(bits >> first & 1023) / 1024; };
        nearest = std::min(nearest, lengthSqr(cube + Vector(tenBits(0), tenBits(10), tenBits(20)) - p));
    }
    return nearest;
}

} // namespace

float fractalNoise(const Vector& p, int octaves) {
    return stb_perlin_fbm_noise3(p.x, p.y, p.z, 2.0f, 0.5f, octaves);
}

Vector vectorNoise(const Vector& p, int octaves) {
    return {fractalNoise(p, octaves), fractalNoise(p + Vector(31.4f, 15.9f, 26.5f), octaves),
            fractalNoise(p + Vector(58.9f, 79.3f, 23.8f), octaves)};
}

Vector curlNoise(const Vector& p, int octaves) {
    constexpr float step = 0.01f;
    const Vector here = vectorNoise(p, octaves);
    const auto slope = [&](const Vector& axis) {
        return (vectorNoise(p + axis * step, octaves) - here) / step;
    };
    const Vector dx = slope({1, 0, 0}), dy = slope({0, 1, 0}), dz = slope({0, 0, 1});
    // A curl has no divergence, which is why the flow neither gathers nor spreads.
    return Vector(dy.z - dz.y, dz.x - dx.z, dx.y - dy.x) * 0.5f;
}

float billows(const Vector& p, int octaves) {
    constexpr float refinement = 2.3f, weakening = 0.45f;
    float sum = 0.0f, weights = 0.0f, scale = 1.0f, weight = 1.0f;
    for (int octave = 0; octave < octaves; ++octave, scale *= refinement, weight *= weakening) {
        // An octave is 1 on a point and falls to 0 about 0.85 away from it, where the squared
        // distance is 1 / 1.4.
        sum += (1.0f - 1.4f * nearestPointSqr(p * scale)) * weight;
        weights += weight;
    }
    // Dividing by the weights keeps the range the same for any number of octaves, of which there
    // must be at least one.
    return sum / weights;
}

} // namespace standin

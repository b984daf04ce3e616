/*
 * Models a splash as a pool, a crown and a ring of jets, joined with rounded seams, and stores it
 * in the temperature channel. Each cell works out its radius and its turn around the axis once,
 * and the shapes share them. The joined distance then becomes a ramp from 1 in the liquid to 0 in
 * the air.
 */
#include "grid/grid_channels.h"
#include "standin/preview/gallery/noise.h"
#include "standin/preview/gallery/procedural_caches.h"

// Each shape is a distance from its surface, negative inside.

namespace standin {
namespace {

constexpr float waterLevel = 0.16f;
constexpr int jetCount = 15;

/// Joins two shapes with a fillet about `reach` wide.
float merge(float a, float b, float reach) {
    // Where the distances differ by `reach` or more, this is the plain minimum. Where they are
    // equal it adds the most, a quarter of `reach`: 0.01 for a reach of 0.04.
    return std::min(a, b) - sqr(std::max(reach - std::abs(a - b), 0.0f)) / (4.0f * reach);
}

float pool(const Vector& p, float radius) {
    const float ripples = 0.009f * std::cos(48.0f * radius) * smoothStep(0.7f, 0.2f, radius);
    const float crater = 0.06f * smoothStep(0.2f, 0.0f, radius);
    // A height over the surface instead of a true distance, which is close enough while the slopes
    // are gentle.
    return p.z - (waterLevel + ripples - crater + 0.006f * fractalNoise(p * 7.0f, 1));
}

/// The crown flares outwards as it rises.
float crownRadius(float height) {
    return 0.18f + 0.15f * height + 1.1f * sqr(height);
}

float crown(const Vector& p, float radius, float turn) {
    const float height = std::max(p.z - waterLevel, 0.0f);
    // The rim peaks at 0.185 at each of the jets and drops to 0.15 between them. The even power
    // hides the cosine's change of sign.
    const float rim = 0.15f + 0.035f * sqr(sqr(std::cos(pi * jetCount * turn)));
    const float outwards = radius - crownRadius(std::min(height, rim));
    const float aboveRim = p.z - waterLevel - rim;
    // Below the rim this is the distance to a sheet 0.018 thick, and above it the distance to the
    // sheet's edge.
    const float sheet = std::hypot(outwards, std::max(aboveRim, 0.0f)) - 0.009f;
    // Adds a slightly thicker bead along the rim.
    return merge(sheet, std::hypot(outwards, aboveRim) - 0.012f, 0.01f);
}

/// The jet nearest to `turn`, with the drops that it has shed.
float jet(const Vector& p, float turn) {
    const float index = std::round(turn * jetCount);
    const Vector outwards = RuxUtils::pointOnSphere(0.0f, index / jetCount);
    // Read at the jet's own direction, so that all cells near a jet agree on its length and its
    // drop.
    const Vector chance = vectorNoise(outwards * 5.3f, 1);
    const auto at = [&](float height) {
        return outwards * crownRadius(height) + Vector(0.0f, 0.0f, waterLevel + height);
    };
    const float top = 0.235f + 0.06f * chance.x;
    const Vector root = at(0.17f), stem = at(top) - root;
    // The nearest point on the stem, held between its ends. The stem has a length to divide by
    // because the top stays above the root.
    const float along = clampOrLow(dot(p - root, stem) / lengthSqr(stem), 0.0f, 1.0f);
    const float finger =
        merge(length(p - root - stem * along) - 0.008f, length(p - at(top)) - 0.016f, 0.015f);
    const float drop = length(p - at(top + 0.075f + 0.06f * chance.y)) - (0.014f + 0.01f * chance.z);
    // A plain minimum, without a fillet, keeps the drop apart from its finger.
    return std::min(finger, drop);
}

} // namespace

TuvoFrame makeSplash() {
    constexpr float cellsPerUnit = 140.0f, edgeCells = 6.0f;
    TuvoFrame frame = frameAround({{-0.6f, -0.6f, -0.02f}, {0.6f, 0.6f, 0.58f}}, cellsPerUnit);
    fillChannels(frame, {GridChannels::ChT}, [](const Vector& p) {
        const float radius = std::hypot(p.x, p.y), turn = std::atan2(p.y, p.x) / (2.0f * pi);
        const float distance =
            merge(pool(p, radius), merge(crown(p, radius, turn), jet(p, turn), 0.012f), 0.04f);
        // The surface is at 0.5, and the ramp takes six cells: three cells inside, the value
        // reaches 1, and three cells outside, 0. A hard step would show the cells.
        return std::array{clampOrLow(0.5f - distance * cellsPerUnit / edgeCells, 0.0f, 1.0f)};
    });
    return frame;
}

} // namespace standin

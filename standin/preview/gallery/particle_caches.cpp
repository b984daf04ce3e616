/*
 * Scatters random particles into shapes given by formulas and noise, and packs them into frames as
 * named systems. The heap and the fog draw places in a box and keep those that pass a test, while
 * the streams and the fountain place each particle along a path and then spread it. Every emitter
 * starts from the same seed and each draw advances it, so one more draw anywhere changes all the
 * particles after it.
 */
#include "standin/preview/gallery/particle_caches.h"

#include "foundation/ruxutils/seeded_random.h"
#include "standin/preview/gallery/noise.h"

namespace standin {
namespace {

constexpr Vector up(0.0f, 0.0f, 1.0f);

/// Gathers one particle system, and lends it random numbers.
class Emitter {
public:
    float uniform(float low = 0.0f, float high = 1.0f) {
        seed = nextSeed(nextSeed(seed));
        return mix(low, high, static_cast<float>(seedFraction(wellMixedWord(seed))));
    }
    // Braces evaluate from left to right, so x, y and z take their numbers in that order.
    Vector inBox(const Box& box) { return box.pmin + mulEach(box.size(), {uniform(), uniform(), uniform()}); }
    /// In a ball of radius 1, and more often near its middle.
    Vector scatter() {
        // Even heights and even turns cover a sphere evenly. The exponent then sets the crowding:
        // 1/3 would fill the ball evenly, whereas 0.7 puts half of the points within 0.62 of the
        // middle.
        const float height = uniform(-1.0f, 1.0f), turn = uniform();
        return RuxUtils::pointOnSphere(height, turn) * std::pow(uniform(), 0.7f);
    }
    /// The higher the `rarity`, the fewer are large.
    float size(float least, float most, float rarity) {
        // With a rarity of 3, half of the draws stay within the lowest eighth of the range: from
        // 0.016 to 0.04, half are below 0.019.
        return mix(least, most, std::pow(uniform(), rarity));
    }

    // The only place that adds to the lists, which keeps them equally long, with one size for each
    // position.
    void emit(const Vector& position, float radius) {
        positions.push_back(position);
        sizes.push_back(radius);
    }
    size_t count() const { return positions.size(); }

    void addTo(TuvoFrame& frame, const char* name) const {
        frame.addSystem(name)
            .setVectors(ParticleChannels::position, positions)
            .setScalars(ParticleChannels::size, sizes);
    }
    TuvoFrame toFrame(const char* name) const {
        TuvoFrame frame;
        addTo(frame, name);
        return frame;
    }

private:
    uint32_t seed = 1;
    std::vector<Vector> positions;
    std::vector<float> sizes;
};

// The height of the heap over a place, and exactly 0 outside it. The noise also reads `place.z`,
// so the answer depends a little on the height asked about. Without noise the middle is 0.47 high.
float sudsHeight(const Vector& place) {
    const float fromMiddle =
        std::hypot(place.x / 0.72f, place.y / 0.5f) + 0.45f * fractalNoise(place * 3.0f, 2);
    return 0.5f * std::pow(smoothStep(1.1f, -0.15f, fromMiddle), 1.4f);
}

/// Where the water of a fountain's jet is, `age` of the way to the floor. Jet 0 is the tall one in the
/// middle.
Vector alongJet(int jet, int jets, float age) {
    const float reach = jet == 0 ? 0.0f : 0.85f, height = jet == 0 ? 1.05f : 0.55f;
    const Vector outwards = RuxUtils::pointOnSphere(0.0f, static_cast<float>(jet) / static_cast<float>(jets));
    // A parabola that is 0 at both ends and reaches `height` halfway. Jet 0 has no reach, so its
    // direction does not matter.
    return outwards * (reach * age) + up * (4.0f * height * age * (1.0f - age));
}

} // namespace

TuvoFrame makeSuds() {
    Emitter suds;
    while (suds.count() < 9000) {
        const Vector place = suds.inBox({{-1.0f, -0.8f, 0.0f}, {1.0f, 0.8f, 0.55f}});
        const float height = sudsHeight(place);
        // Without the first test, the margin of 0.012 would lay a thin sheet of foam on the bare
        // floor around the heap.
        if (height > 0.001f && place.z < height + 0.012f) suds.emit(place, suds.size(0.016f, 0.04f, 3.0f));
    }
    // Larger ones that sit on the surface. Places outside the heap are skipped, so fewer than 260
    // may result.
    for (int large = 0; large < 260; ++large) {
        Vector place = suds.inBox({{-0.85f, -0.65f, 0.0f}, {0.85f, 0.65f, 0.55f}});
        if (sudsHeight(place) == 0.0f) continue;
        // As the height depends on `place.z`, it is fed back a few times to approach one that
        // agrees with itself.
        for (int step = 0; step < 4; ++step) place.z = sudsHeight(place);
        suds.emit(place, suds.size(0.03f, 0.085f, 3.0f));
    }
    return suds.toFrame("Foam");
}

TuvoFrame makeBubbleStreams() {
    Emitter bubbles;
    for (const Vector& vent :
         {Vector(-0.5f, 0.3f, 0.0f), Vector(0.1f, -0.2f, 0.0f), Vector(0.65f, 0.7f, 0.0f)}) {
        for (int bubble = 0; bubble < 420; ++bubble) {
            const float height = 1.7f * std::pow(bubbles.uniform(), 1.3f);
            // The bend depends on the vent and the height alone, so the bubbles of a stream share
            // it, and it grows from nothing at the vent.
            const Vector stream =
                vent + up * height + vectorNoise(vent + up * (1.6f * height), 1) * 0.3f * height;
            const Vector place = stream + bubbles.scatter() * (0.03f + 0.24f * height);
            bubbles.emit(place, bubbles.size(0.005f, 0.02f + 0.065f * height, 7.0f));
        }
    }
    return bubbles.toFrame("Bubbles");
}

TuvoFrame makeFountain() {
    constexpr int jets = 9;
    Emitter drops, mist;
    for (int drop = 0; drop < 9000; ++drop) {
        // Remainders 0 to 2 all give jet 0, so the tall jet gets 3 of every 12 drops and each of
        // the nine around it gets one.
        const int jet = std::max(drop % (jets + 3) - 2, 0);
        const float age = drops.uniform();
        // The jet leaves as a thin thread and breaks up with the square of its age: the tall one
        // spreads from 0.012 to 0.272.
        const float spread = 0.012f + (jet == 0 ? 0.26f : 0.085f) * sqr(age);
        drops.emit(alongJet(jet, jets, age) + drops.scatter() * spread, drops.size(0.003f, 0.011f, 3.0f));
    }
    for (int speck = 0; speck < 160000; ++speck) {
        const int jet = speck % (jets + 1);
        // Squared, so that half of the specks have less than a quarter of the full drift.
        const float drift = sqr(mist.uniform());
        // Most of the mist rises where the water lands.
        Vector place = alongJet(jet, jets, 1.0f - 0.55f * std::pow(mist.uniform(), 3.0f));
        place += mist.scatter() * (0.06f + 0.12f * drift) + Vector(0.35f, 0.1f, 0.2f) * drift;
        place += vectorNoise(place * 3.5f, 2) * (0.35f * drift);
        // Folds specks that ended below the floor back above it.
        mist.emit({place.x, place.y, std::abs(place.z)}, 0.004f);
    }
    TuvoFrame frame;
    drops.addTo(frame, "Splashes");
    mist.addTo(frame, "Mist");
    return frame;
}

TuvoFrame makeFogBank() {
    Emitter fog;
    while (fog.count() < 120000) {
        const Vector place = fog.inBox({{-2.4f, -1.2f, 0.0f}, {2.4f, 2.4f, 0.5f}});
        const float edge = smoothStep(1.0f, 0.55f, std::hypot(place.x / 2.4f, (place.y - 0.6f) / 1.8f));
        const float depth = edge * (0.13f + 0.55f * fractalNoise(mulEach(place, {1.3f, 1.8f, 2.5f}), 3));
        // The chance of staying falls from `edge` at 0.08 below the fog's depth to 0 at 0.08 above
        // it, which gives a soft top instead of a cut. Beyond the ellipse `edge` is 0 and nothing
        // stays.
        if (fog.uniform() < smoothStep(depth + 0.08f, depth - 0.08f, place.z) * edge) fog.emit(place, 0.035f);
    }
    return fog.toFrame("Mist");
}

} // namespace standin

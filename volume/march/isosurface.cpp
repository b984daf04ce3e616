#include "volume/volume_shader.h"

namespace {

constexpr float never = 1e30f;

bool accepts(Crossings crossings, bool intoInside) {
    return crossings == Crossings::either ||
           crossings == (intoInside ? Crossings::entering : Crossings::leaving);
}

/// The unit normal of a face across `axis`, pointing the way that the ray runs.
Vector faceNormalAlong(const GridRay& ray, int axis) {
    Vector normal{};
    normal[axis] = ray.direction[axis] <= 0.0f ? -1.0f : 1.0f;
    return normal;
}

/// The distance beyond `t` at which the ray next has a whole coordinate.
float nextCellPlane(const GridRay& ray, float t) {
    const Vector from = ray.pointAt(t);
    float nearest = never;
    for (int axis = 0; axis < 3; ++axis) {
        if (ray.direction[axis] == 0.0f) continue;
        const auto distanceTo = [&](double plane) {
            return static_cast<float>((plane - ray.origin[axis]) * ray.inverseDirection[axis]);
        };
        const bool forwards = ray.direction[axis] > 0.0f;
        const double plane = forwards ? std::ceil(from[axis]) : std::floor(from[axis]);
        float distance = distanceTo(plane);
        if (distance <= t) distance = distanceTo(forwards ? plane + 1.0 : plane - 1.0);
        if (distance > t && distance > 0.0f) nearest = std::min(nearest, distance);
    }
    return nearest;
}

/// Mirrors a normal that faces the wrong way for the one kind of crossing that was asked for.
void faceCrossing(Vector& normal, const Vector& direction, Crossings crossings) {
    const float facing = dot(direction, normal);
    if ((crossings == Crossings::leaving && facing < 0.0f) ||
        (crossings == Crossings::entering && facing > 0.0f))
        normal -= direction * (2.0f * facing / lengthSqr(direction));
}

/// The surface channel along one ray.
struct SurfaceProbe {
    const VolumeShader& shader;
    const GridRay& ray;
    SamplerKind sampler;
    float time;

    float valueAt(float t) const {
        return shader.sampleSlot(ChannelSlot::surface, ray.pointAt(t), time, {}, sampler);
    }
    bool isInside(float value) const { return value > shader.params.surfLevel; }
};

/// Two samples of the surface channel along a ray.
struct Bracket {
    float tBefore, tAfter;
    float before, after;
};

/// Samples the ray's interval until an accepted crossing lies in `bracket`, which starts as the first sample.
/// Without one, `bracket` ends at the last sample.
bool findBracket(const SurfaceProbe& probe, Crossings crossings, float step, bool cellStepping,
                 Bracket& bracket, bool* insideOut) {
    const float end = probe.ray.tMax;
    float nextRegular = bracket.tAfter + step;
    for (bool first = true;; first = false) {
        const float next =
            cellStepping ? std::min(nextRegular, nextCellPlane(probe.ray, bracket.tAfter)) : nextRegular;
        const float t = std::min(next, end);
        bracket = {bracket.tAfter, t, bracket.after, probe.valueAt(t)};

        const bool inside = probe.isInside(bracket.after);
        if (inside != probe.isInside(bracket.before) && accepts(crossings, inside)) return true;
        if (next > end) return false;
        // A ray that starts on the surface belongs to the side that it goes into.
        if (first && insideOut) *insideOut = inside;
        if (next == nextRegular) nextRegular += step;
    }
}

/// Interpolates while the channel proves nearly linear, and halves the bracket while it does not.
float findLevel(const SurfaceProbe& probe, Bracket bracket) {
    constexpr int maxRounds = 20;
    constexpr float precision = 1e-6f;
    // The channel is nearly linear when a guess misses by less than this much of its way to the nearer end.
    constexpr float linearity = 0.3f;
    const float level = probe.shader.params.surfLevel;
    const bool rising = bracket.before < level;
    if (rising != (bracket.after > level))
        return std::abs(level - bracket.before) >= std::abs(level - bracket.after) ? bracket.tAfter
                                                                                   : bracket.tBefore;

    const float tolerance = std::abs(bracket.after - bracket.before) * precision;
    float t = bracket.tBefore;
    bool interpolate = true;
    for (int round = 0; round < maxRounds && bracket.before != bracket.after; ++round) {
        const auto shareOf = [&](float value) {
            return (value - bracket.before) / (bracket.after - bracket.before);
        };
        const float share = interpolate ? clampOrLow(shareOf(level), 0.0f, 1.0f) : 0.5f;
        t = bracket.tBefore + (bracket.tAfter - bracket.tBefore) * share;
        const float value = probe.valueAt(t);
        if (std::abs(value - level) < tolerance) break;

        interpolate = std::min(share, 1.0f - share) * linearity > std::abs(shareOf(value) - share);
        bracket = (value < level) == rising ? Bracket{t, bracket.tAfter, value, bracket.after}
                                            : Bracket{bracket.tBefore, t, bracket.before, value};
    }
    return t;
}

} // namespace

bool VolumeShader::findRayInterval(GridRay& ray, Vector* normalOut, Crossings crossings, float step,
                                   SamplerKind samplerKind, bool cellStepping, float time,
                                   bool* insideOut) const {
    if (!(step > 0.0f) || !(lengthSqr(ray.direction) > 0.0f)) return false;
    const CrossedFaces faces = ray.clipTo(gridBox);
    const float stride = ray.usableStep(std::min(step, never));
    if (!(ray.tMin < ray.tMax) || stride == 0.0f) return false;

    const SurfaceProbe probe{*this, ray, samplerKind, time};
    const float atStart = probe.valueAt(ray.tMin);
    if (insideOut) *insideOut = probe.isInside(atStart);
    if (faces.entry != CrossedFaces::none && probe.isInside(atStart) && accepts(crossings, true)) {
        if (normalOut) *normalOut = -faceNormalAlong(ray, faces.entry);
        ray.tMax = ray.tMin;
        return true;
    }

    Bracket bracket{ray.tMin, ray.tMin, atStart, atStart};
    if (findBracket(probe, crossings, stride, cellStepping, bracket, insideOut)) {
        ray.tMin = bracket.tBefore;
        ray.tMax = bracket.tAfter;
        refineSurfaceCrossing(ray, bracket.before, bracket.after, normalOut, samplerKind, time);
        if (normalOut) faceCrossing(*normalOut, ray.direction, crossings);
        return true;
    }

    if (faces.exit == CrossedFaces::none || !probe.isInside(bracket.after) || !accepts(crossings, false))
        return false;
    if (normalOut) *normalOut = faceNormalAlong(ray, faces.exit);
    return true;
}

float VolumeShader::refineSurfaceCrossing(GridRay& ray, float valueBefore, float valueAfter,
                                          Vector* normalOut, SamplerKind samplerKind, float time) const {
    ray.tMax = findLevel({*this, ray, samplerKind, time}, {ray.tMin, ray.tMax, valueBefore, valueAfter});
    if (!normalOut) return ray.tMax;

    const Vector gradient = getChannelGradient(ray.pointAt(ray.tMax), nullptr, ChannelSlot::surface, time);
    const Vector withoutGradient = valueBefore < valueAfter ? ray.direction : -ray.direction;
    *normalOut = normalize(lengthSqr(gradient) > 0.0f ? -gradient : withoutGradient);
    return ray.tMax;
}

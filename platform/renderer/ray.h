#pragma once

#include "foundation/zorutils/vocabulary.h"

namespace RuxUtils {

class GenericPrimitive;
class GeometryGenerator;
class RuxoContext;
class RuxoShadeData;
class RuxoShadeInstance;
class Shadeable;

/// What a context's ray is for.
enum class RayFlag : uint64_t {
    camera = 1ull << 0,
    reflection = 1ull << 1,
    refraction = 1ull << 2,
    shadow = 1ull << 3,
    gi = 1ull << 4,
    caustics = 1ull << 5,
    /// The point being lit lies under a surface; its shadow rays carry `subsurfaceShadow`.
    subsurface = 1ull << 8,
    /// Counts as one more diffuse bounce.
    diffuse = 1ull << 9,
    glossy = 1ull << 12,
    /// The ray sees the background when it leaves the scene.
    environment = 1ull << 15,
    /// A GI ray that must see everything as the camera would.
    fullShading = 1ull << 18,
    subsurfaceShadow = 1ull << 19,
    /// The light loop adds no global illumination.
    noIndirectLight = 1ull << 21,
    /// The point being lit lies in a volume.
    volumeScattering = 1ull << 23,
    /// The result is stored for other rays, so it must not depend on the path that asked for it.
    cached = 1ull << 25,
    /// The ray is a thin line that has no footprint to keep track of.
    noFootprint = 1ull << 26,
    matte = 1ull << 35,
};
using RayFlags = Flags<RayFlag>;

/// A half-line in world space.
struct Ray {
    Vector origin, direction;
};

/// A ray as the ray server hands it to a primitive.
struct RSRay {
    /// In world space; `direction` has length 1.
    Vector origin{}, direction{};
    float mint = 0.0f;
    float maxt = largeFloat;
    /// The nearest hit so far. A primitive that reports a nearer one overwrites it and the next two.
    float hitDistance = largeFloat;
    GenericPrimitive* hitPrimitive = nullptr;
    /// Fills the hit record.
    GeometryGenerator* hitGenerator = nullptr;
    /// The primitive that the ray leaves. A surface ignores its hit at the start; a volume is still met.
    const GenericPrimitive* skipPrimitive = nullptr;
    RuxoContext* context = nullptr;

    Vector pointAt(float distance) const { return origin + direction * distance; }

    /// Makes this the stretch of that `length` from `from` along the unit vector `along`.
    void aim(const Vector& from, const Vector& along, float length) {
        origin = from;
        direction = along;
        mint = 0.0f;
        maxt = length;
    }
};

enum class HitKind : int32_t { none = 0, surface = 1, volume = 2 };

/// Where a ray met a primitive, in world space.
struct HitRecord {
    GenericPrimitive* primitive = nullptr;
    Shadeable* shadeable = nullptr;
    RuxoShadeInstance* shadeInstance = nullptr;
    RuxoShadeData* shadeData = nullptr;
    /// The shade data of the render instance that added the primitive.
    RuxoShadeData* ownerData = nullptr;
    Vector point{};
    /// Unit vectors that point out of the body, whichever side the ray came from.
    Vector geometricNormal{}, normal{};
    float distance = 0.0f;
    float time = 0.0f;
    int32_t faceIndex = 0;
    int32_t slot = 0;
};

} // namespace RuxUtils

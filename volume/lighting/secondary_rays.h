#pragma once

// What the particle shader and an illuminator tell each other about a hit on a sphere.
#include "volume/march/ray_segment.h"

class ZorvaneFrameData;

namespace ZORUtils {
class ZorKDTree;
}

/// The liquid that particles are linked to. Both are null without one.
struct LinkedLiquid {
    VolumeShader* shader = nullptr;
    ZorvaneFrameData* frame = nullptr;
};

struct EnclosureQuery {
    /// The shader that was hit.
    const VolumeShader* shader = nullptr;
    float time = 0.0f;
    /// This is the ray's first hit, so it may still have to leave the glass.
    bool cut = false;
    /// The vessel around the liquid, or null, with its world-to-mesh transforms.
    const ZORUtils::ZorKDTree* glassMesh = nullptr;
    Transform worldToGlassOpen = Transform::identity();
    Transform worldToGlassClose = Transform::identity();
    LinkedLiquid liquid;
    /// Added to a point before it is tested against the liquid.
    Vector offset{};
};

struct EnclosureInfo {
    /// The ray serves caustics.
    bool enclosed = false;
    /// Raised by the number of times that the ray has already bounced off this shader.
    int bounceDepth = 0;
    /// The largest share of this ray's light that reaches the image.
    float maxTransparency = 1.0f;
};

/// The reflection and refraction at a hit, in world space.
struct SecondaryRays {
    /// Nothing is to be traced.
    bool skip = false;
    /// The refracted ray is wanted.
    bool transmitting = false;
    float reflectionWeight = 0.0f;
    /// dot(normal, direction).
    float facing = 0.0f;
    Vector point{};
    Vector normal{};
    Vector direction{};
    Vector reflectedDirection{};
    int bounceDepth = 0;
    int maxBounces = 0;
    /// A ray that would weigh no more than this is not traced.
    float minWeight = 0.0f;
    /// The reflection is tinted by the texture map numbered `reflectionMap`.
    bool useReflectionMap = false;
    int reflectionMap = 0;
    LinkedLiquid liquid;
    /// The Fresnel reflectance.
    float reflectance = 0.0f;
    /// The cosine and the squared sine of the angle of refraction.
    float cosRefracted = 0.0f;
    float sinSqrRefracted = 0.0f;
    /// The share of the ray that reaches the hit.
    float transmission = 1.0f;
};

struct SecondaryLight {
    /// No reflection was traced, so the caller supplies one of its own.
    bool useFallback = true;
    /// A refracted ray was traced, and the segment's step has been made opaque.
    bool refracted = false;
    Color reflection{};
    Color refraction{};
};

#pragma once

#include "platform/renderer/render_channels.h"

#include <optional>
#include <span>

namespace RuxUtils {

enum class RenderFlag : uint32_t {
    /// The renderer itself fills the lighting and GI channels, and emitted light is routed like a light's.
    routesLighting = 0x4,
};

enum class ImageSampler : int32_t { fixed = 0, adaptive = 1, subdivision = 2, progressive = 3 };

/// Light that comes from no light of the scene.
enum class LightSelectKind : int32_t { emitted = 2, environment = 3 };

/// Where light of one such kind is to be written.
struct LightSelectRoute {
    std::span<const ChannelId> channels;
    std::span<const int32_t> lightSelects;
};

struct MotionBlurSettings {
    bool on = false;
    /// In frames.
    float duration = 1.0f, intervalCenter = 0.0f;
    /// The opening and closing of a camera's own shutter, in ticks.
    std::optional<std::array<double, 2>> cameraInterval;
};

/// What the user has set for a render. Constant while it runs.
struct RenderSettings {
    Flags<RenderFlag> flags;
    /// How many hits a ray passes before it is cut off. Each step through a volume is one.
    int32_t maxTransparencyLevels = 10000;
    bool shadows = true;
    /// The host's global light level.
    float lightLevel = 1.0f;
    bool globalIllumination = false;
    bool clampsRayIntensity = false;
    /// How far GI rays reach, when they are limited.
    std::optional<float> giRayLength;
    ImageSampler imageSampler = ImageSampler::adaptive;
    MotionBlurSettings motionBlur;
    /// Light that is cached is computed for the opening of the shutter, whichever ray asks first.
    bool cachesLightAtShutterOpen = true;
    /// Photons are spread over the shutter interval.
    bool photonsHaveTime = false;
    /// Has been subtracted from every position, to keep the scene near the origin.
    std::optional<std::array<double, 3>> sceneOffset;
    bool isDistributedServer = false;
    bool isInteractiveProduction = false;
    LightSelectRoute emittedLightRoute, environmentLightRoute;

    const LightSelectRoute& routeOf(LightSelectKind kind) const {
        return kind == LightSelectKind::emitted ? emittedLightRoute : environmentLightRoute;
    }
};

enum class Projection : int32_t { perspective = 0, orthographic = 1 };

/// The camera of the current frame.
struct CameraRecord {
    Projection projection = Projection::perspective;
    /// Camera to world. The camera looks down its negative z axis, with y up.
    Transform placement = Transform::identity();
    /// Horizontal, in radians.
    float fov = 0.8f;
    int32_t imageWidth = 1, imageHeight = 1;
    /// An orthographic view is as wide as a perspective one would be at `targetDistance * zoom`.
    float targetDistance = 1.0f, zoom = 1.0f;

    float orthographicWidth() const { return 2.0f * std::tan(0.5f * fov) * targetDistance * zoom; }
};

} // namespace RuxUtils

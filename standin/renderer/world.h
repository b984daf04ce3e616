#pragma once

#include "platform/renderer/light.h"
#include "platform/renderer/settings.h"
#include "standin/renderer/shapes.h"

#include <functional>
#include <optional>
#include <vector>

namespace standin {

/// One of the renderer's own lights. A white surface that faces it, at distance 1 if it is a point, shows
/// its colour.
struct Lamp {
    enum class Kind { directional, point };

    static Lamp directional(const Vector& towardsLight, const Color& color) {
        return {Kind::directional, normalize(towardsLight), color};
    }
    static Lamp point(const Vector& position, const Color& color) { return {Kind::point, position, color}; }

    Kind kind;
    /// The position of a point, or the unit vector towards a directional light.
    Vector place;
    Color color;
    /// The light select that it counts towards, or -1.
    int32_t lightSelect = -1;
};

struct PluginLight {
    RuxUtils::LightInterface* light;
    int32_t lightSelect = -1;
};

/// How global illumination is found while the settings have it on.
struct IndirectLight {
    /// The same from everywhere, in place of tracing rays.
    std::optional<Color> constant;
    /// Rays from a point that is seen directly. After a bounce there is one.
    int samples = 4;
    int bounces = 2;
};

/// An effect that shades the air.
class Atmosphere {
public:
    /// Shades the stretch between two world points of the context's ray. Both results start as zero: the
    /// light that the stretch adds, which a shadow ray ignores, and its opacity. Render threads call this at
    /// once.
    virtual void shade(RuxUtils::RuxoContext& context, const Vector& from, const Vector& to, Color& color,
                       Color& opacity) = 0;

protected:
    ~Atmosphere() = default;
};

/// What there is to render, besides the primitives that plug-ins add. Nothing that it points to is owned.
/// It may be changed whenever no ray is being traced.
struct World {
    void addPlane(const Vector& point, const Vector& normal, const Look& look = {}) {
        shapes.push_back(std::make_unique<Plane>(point, normal, look));
    }
    void addSphere(const Vector& center, float radius, const Look& look = {}) {
        shapes.push_back(std::make_unique<Sphere>(center, radius, look));
    }
    void setBackground(const Color& color) {
        background = [color](const Vector&) { return color; };
    }

    std::vector<std::unique_ptr<RuxUtils::GenericPrimitive>> shapes;
    std::vector<Lamp> lamps;
    std::vector<PluginLight> pluginLights;
    IndirectLight indirect;
    /// What a ray that leaves the scene along a unit vector sees; black when empty.
    std::function<Color(const Vector&)> background;
    Atmosphere* atmosphere = nullptr;
    /// Media that fill all space.
    std::vector<RuxUtils::Volumetric*> media;
    /// How far the atmosphere and the media reach along a ray that hits nothing.
    float horizon = 1e6f;
};

/// A camera at `position` that looks at `target`, with the world's z axis up unless it looks along it.
RuxUtils::CameraRecord cameraLookingAt(const Vector& position, const Vector& target, float fov, int width,
                                       int height);

/// The ray through a position on the camera's image, in pixels from the top left corner.
RuxUtils::Ray cameraRay(const RuxUtils::CameraRecord& camera, float x, float y);

} // namespace standin

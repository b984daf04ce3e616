#pragma once

#include "platform/renderer/core.h"
#include "standin/renderer/channels.h"
#include "standin/renderer/world.h"

#include <map>
#include <string>

namespace standin {

/// What is fixed for the life of a renderer.
struct RenderSetup {
    int threads = 1;
    std::vector<RuxUtils::ChannelId> channels = {};
    /// Up to 64. Each also has a channel, which a plug-in light may be told to write to.
    int lightSelects = 0;
};

/// How a single ray is sent.
struct RayOptions {
    /// Chooses its random numbers.
    uint32_t sampleIndex = 0;
    float time = 0.0f;
    RuxUtils::RayFlags flags = {RuxUtils::RayFlag::camera, RuxUtils::RayFlag::environment};
    /// Rays may be traced at the same time when their thread indices differ.
    int thread = 0;
};

/// What a ray, or the mean of a pixel's rays, has seen.
struct Pixel {
    /// Premultiplied, over the background.
    Color color{};
    /// Of everything but the background.
    Color alpha{};
    /// How much of a light at the ray's end would arrive; all that a shadow ray finds out.
    Color transparency{};
    /// Channels of the same type are added up.
    std::map<RuxUtils::ChannelId, Color> channels;
    std::vector<Color> lightSelects;

    void add(const Pixel& sample, float weight);
    bool operator==(const Pixel&) const = default;
};

/// Row by row from the top.
struct Image {
    int width = 0, height = 0;
    std::vector<Pixel> pixels;

    const Pixel& at(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
};

/// A small ray tracer that plays the renderer. Describe the `world`, let plug-ins add their primitives
/// through `sequence.geometry`, then `trace` rays or `render` the camera's image. A result never depends on
/// the number of threads.
class Renderer final : public RuxUtils::RuxoRenderer {
public:
    /// Told of the rows finished so far, on the thread that called `render`.
    using RowsDone = std::function<void(int done, int total)>;

    explicit Renderer(const RenderSetup& setup = {});
    ~Renderer() override;

    RuxUtils::PluginInterface* getInterface(RuxUtils::InterfaceID id) override;
    RuxUtils::SequenceData* getSequenceData() override { return &sequence; }
    const RuxUtils::CameraRecord& getCamera() override { return camera; }
    RuxUtils::ContextProvider* getContextProvider(int32_t threadIndex) override;
    int32_t getRemappedLightSelectIndex(int32_t select) override {
        return channels.indexOfLightSelect(select);
    }

    /// A context aimed along the ray, for driving a primitive or a light by hand.
    RuxUtils::ChildContext newContext(const RuxUtils::Ray& ray, const RayOptions& options = {});
    Pixel trace(const RuxUtils::Ray& ray, const RayOptions& options = {});
    /// The rows that were left when `sequence.progress` asked to abort stay empty.
    Image render(int samplesPerPixel = 1, const RowsDone& rowsDone = {});

    /// How many primitives plug-ins have added and not removed.
    size_t primitiveCount() const;

    World world;
    RuxUtils::CameraRecord camera;
    /// Its settings, progress and messages may be changed between rays.
    RuxUtils::SequenceData sequence;
    float shutterEfficiency = 1.0f;
    /// While it is set the renderer offers its `TransformService`, which answers this.
    std::optional<Transform> instanceTransform;
    Channels channels;

private:
    struct Services;

    Pixel shade(RuxUtils::RuxoContext& context);
    Pixel renderPixel(int x, int y, int samples, int thread);

    std::unique_ptr<Services> services;
};

/// The folders in which the asset manager looks for a file that is not where its path says.
std::vector<std::string>& assetFolders();

} // namespace standin

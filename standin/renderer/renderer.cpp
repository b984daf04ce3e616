/*
 * Ties the renderer's services together and turns camera samples into an image. `render` deals out
 * rows to threads, `renderPixel` averages the samples of one pixel, `newContext` aims a context
 * borrowed from the chosen thread's pool, and `shade` has the tracer fill it and copies the
 * outcome into a `Pixel`. Plug-ins reach the same services through `sequence` and `getInterface`.
 * Threads share the scene but take contexts and channel sets from their own `RenderThread`, so no
 * two may trace with the same index at once.
 */
#include "standin/renderer/renderer.h"

#include "foundation/ruxutils/progress_callback.h"
#include "standin/renderer/hash_sampler.h"
#include "standin/renderer/light_loop.h"
#include "standin/renderer/ray_tracer.h"
#include "standin/renderer/render_thread.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

using namespace RuxUtils;

namespace standin {

namespace {

/// An interface that a renderer answers from its own fields.
template <typename Interface>
struct Facet : Interface {
    explicit Facet(Renderer& renderer) : renderer(renderer) {}
    PluginBase* getPlugin() override { return &renderer; }

    Renderer& renderer;
};

struct Shutter final : Facet<ShutterInterface> {
    using Facet::Facet;
    float getEfficiency() override { return renderer.shutterEfficiency; }
};

struct Instancer final : Facet<TransformService> {
    using Facet::Facet;
    InterfaceID getInterfaceID() override { return interfaceIDs[0]; }
    Transform getTransform(double) override {
        return renderer.instanceTransform.value_or(Transform::identity());
    }
};

struct GlobalMedia final : Facet<RuxoObjectList> {
    using Facet::Facet;
    InterfaceID getInterfaceID() override { return globalMediaID; }
    int32_t count() const override { return static_cast<int32_t>(renderer.world.media.size()); }
    RuxoObject* at(int32_t index) const override { return renderer.world.media[static_cast<size_t>(index)]; }
};

struct BruteForceGI final : GIEngine {
    Color getIrradiance(RuxoContext& context) override {
        return gatherIndirectLight(RenderThread::of(context).renderer.world.indirect, context);
    }
    bool findsLights(const RuxoContext&) override { return false; }
};

// A set goes back to the pool of the context's thread, so it must be released with a context of
// the thread that it was taken on.
struct ThreadChannelPool final : RenderChannelPool {
    RenderChannelValues* newValues(const RuxoContext& context) override {
        return RenderThread::of(context).takeChannels();
    }
    void releaseValues(const RuxoContext& context, RenderChannelValues* values) override {
        RenderThread::of(context).returnChannels(values);
    }
};

} // namespace

// Built in the renderer's constructor from references to its fields; `services` is declared last
// in `Renderer`, so those fields exist before it and are destroyed after it.
struct Renderer::Services {
    explicit Services(Renderer& renderer)
        : tracer(renderer.world), shutter(renderer), instancer(renderer), media(renderer) {}

    RayTracer tracer;
    HashSampler sampler;
    BruteForceGI gi;
    ThreadChannelPool channelPool;
    Shutter shutter;
    Instancer instancer;
    GlobalMedia media;
    // A deque builds each one in place and never moves it, as `RenderThread` cannot be copied and
    // contexts keep references to it.
    std::deque<RenderThread> threads;
};

// Weights that add up to 1 give a mean: four samples at 0.25 each. `lightSelects` takes the
// sample's length, so samples added to one pixel must all have the same number of them.
void Pixel::add(const Pixel& sample, float weight) {
    color += sample.color * weight;
    alpha += sample.alpha * weight;
    transparency += sample.transparency * weight;
    for (const auto& [id, value] : sample.channels) channels[id] += value * weight;
    lightSelects.resize(sample.lightSelects.size());
    for (size_t i = 0; i < lightSelects.size(); ++i) lightSelects[i] += sample.lightSelects[i] * weight;
}

Renderer::Renderer(const RenderSetup& setup)
    : channels(setup.channels, setup.lightSelects), services(std::make_unique<Services>(*this)) {
    sequence.threadCount = std::max(setup.threads, 1);
    sequence.geometry = &services->tracer;
    sequence.rayServer = &services->tracer;
    sequence.sampler = &services->sampler;
    sequence.gi = &services->gi;
    sequence.channelPool = &services->channelPool;
    for (int32_t index = 0; index < sequence.threadCount; ++index)
        services->threads.emplace_back(*this, index);
}

Renderer::~Renderer() = default;

PluginInterface* Renderer::getInterface(InterfaceID id) {
    switch (id) {
    case RuxoObjectList::renderChannelsID: return channels.count() > 0 ? &channels : nullptr;
    case RuxoObjectList::globalMediaID: return &services->media;
    case ShutterInterface::interfaceID: return &services->shutter;
    }
    // This id comes from a call and cannot be a case label; without an instance transform the base
    // class answers instead.
    if (instanceTransform && id == services->instancer.getInterfaceID()) return &services->instancer;
    return PluginBase::getInterface(id);
}

ContextProvider* Renderer::getContextProvider(int32_t threadIndex) {
    const auto index = static_cast<size_t>(threadIndex);
    // A negative index turns into a huge unsigned one, so the one comparison rejects both ends.
    return index < services->threads.size() ? &services->threads[index] : nullptr;
}

size_t Renderer::primitiveCount() const {
    return services->tracer.primitiveCount();
}

ChildContext Renderer::newContext(const Ray& ray, const RayOptions& options) {
    ChildContext context(services->threads.at(static_cast<size_t>(options.thread)).borrowContext());
    context->flags = options.flags;
    context->time = options.time;
    // Plug-ins count on from a ray's index, so neighbours must be far apart.
    context->sample.index = hashPair(options.sampleIndex, 0);
    context->startRay(ray, 0.0f, largeFloat);
    return context;
}

Pixel Renderer::trace(const Ray& ray, const RayOptions& options) {
    // The temporary context lives to the end of the full expression, so it is still held while
    // `shade` runs.
    return shade(*newContext(ray, options));
}

Pixel Renderer::shade(RuxoContext& rayContext) {
    auto& context = static_cast<TraceContext&>(rayContext);
    context.channelSums.assign(static_cast<size_t>(channels.count()), Color{});
    if (channels.count() > 0) context.channels = context.objectChannels = context.owner.takeChannels();
    services->tracer.trace(context);
    if (context.channels) context.owner.returnChannels(context.channels);

    Pixel pixel{context.result.color, context.result.alpha, context.result.transparency, {}, {}};
    for (int32_t i = 0; i < channels.count(); ++i)
        pixel.channels[channels.getLayout().descriptors[i].id] += context.channelSums[static_cast<size_t>(i)];
    for (int32_t select = 0; select < channels.lightSelectCount(); ++select)
        pixel.lightSelects.push_back(context.lightSelects[select]);
    return pixel;
}

Pixel Renderer::renderPixel(int x, int y, int samples, int thread) {
    const auto pixelIndex = static_cast<uint32_t>(y * camera.imageWidth + x);
    const float share = 1.0f / static_cast<float>(samples);
    SampleState pixelState{.index = pixelIndex};

    Pixel pixel;
    for (int i = 0; i < samples; ++i) {
        // A golden-ratio lattice covers the pixel evenly, and a single sample lies in its middle.
        const auto place = static_cast<float>(i);
        // Four samples in column 10 lie at x 10.125, 10.375, 10.625 and 10.875; in row 0, the
        // first two have y 0.5 and about 0.118.
        const float imageX = static_cast<float>(x) + (place + 0.5f) * share;
        const float imageY =
            static_cast<float>(y) + std::fmod(0.5f + place * std::numbers::phi_v<float>, 1.0f);
        RayOptions options{.sampleIndex = hashPair(pixelIndex, ~static_cast<uint32_t>(i)), .thread = thread};
        // Each sample draws its time from its own slice of the shutter: with 4 samples, index 2
        // and a random 0.5 give (2 + 0.5) / 4 = 0.625. Without motion blur the time stays 0.
        if (sequence.settings.motionBlur.on)
            options.time = (place + services->sampler.next(pixelState)) * share;

        const ChildContext context = newContext(cameraRay(camera, imageX, imageY), options);
        context->pixelX = imageX;
        context->pixelY = imageY;
        pixel.add(shade(*context), share);
    }
    return pixel;
}

Image Renderer::render(int samplesPerPixel, const RowsDone& rowsDone) {
    Image image{camera.imageWidth, camera.imageHeight, {}};
    image.pixels.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
    std::atomic<int> nextRow = 0, finishedRows = 0;
    // Asked from every rendering thread, so `getAbort` must stand concurrent calls.
    const auto isAborted = [&] { return sequence.progress && sequence.progress->getAbort(); };
    const auto renderRows = [&](int thread) {
        // The shared counter gives each row to one thread, so the pixels need no lock. Abort is
        // checked between rows, so a row once begun is completed.
        for (int y = nextRow++; y < image.height && !isAborted(); y = nextRow++) {
            Pixel* row = &image.pixels[static_cast<size_t>(y) * static_cast<size_t>(image.width)];
            for (int x = 0; x < image.width; ++x)
                row[x] = renderPixel(x, y, std::max(samplesPerPixel, 1), thread);
            const int done = ++finishedRows;
            // Only the calling thread reports, so the counts may skip: after 3 the next may be 7.
            if (thread == 0 && rowsDone) rowsDone(done, image.height);
        }
    };

    std::vector<std::thread> helpers;
    helpers.reserve(static_cast<size_t>(std::max(sequence.threadCount - 1, 0)));
    for (int thread = 1; thread < sequence.threadCount; ++thread) {
        // A helper that the system cannot start, for want of memory for its stack, leaves its rows to the
        // others.
        try {
            helpers.emplace_back(renderRows, thread);
        } catch (const std::system_error&) {
            break;
        }
    }
    renderRows(0);
    for (std::thread& helper : helpers) helper.join();
    // The last row may have been finished by a helper, which reports nothing itself; after an
    // abort the count may stay below the total.
    if (rowsDone) rowsDone(finishedRows, image.height);
    return image;
}

} // namespace standin

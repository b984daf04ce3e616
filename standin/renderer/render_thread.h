#pragma once

#include "platform/renderer/core.h"

#include <deque>
#include <vector>

namespace standin {

class Renderer;
class RenderThread;

class TraceContext final : public RuxUtils::RuxoContext {
public:
    explicit TraceContext(RenderThread& owner) : owner(owner) {}

    void startRay(const RuxUtils::Ray& line, float mint, float maxt) override;
    void setHit(const RuxUtils::HitRecord& record, RuxUtils::HitKind kind) override;
    void release() override;
    RuxoContext* newChild() override;
    RuxoContext* spawnChild(RuxUtils::SpawnKind kind, const Color& weight, RuxUtils::RayFlags rayFlags,
                            const Vector& direction) override;
    void enterVolume(RuxUtils::Volumetric& medium, int32_t shadowCount) override;
    void shadeVolumes() override;
    void evalLights(RuxUtils::BRDFSampler& brdf) override;

    RenderThread& owner;
    /// While the context has channels, tracing adds those of each layer here.
    std::vector<Color> channelSums;

private:
    TraceContext& descendant();
};

/// What one render thread draws on: its contexts, its sets of channel values and its serials. The alignment
/// keeps the threads out of each other's cache lines.
class alignas(128) RenderThread final : public RuxUtils::ContextProvider {
public:
    RenderThread(Renderer& renderer, int32_t index);
    RenderThread(const RenderThread&) = delete;

    static RenderThread& of(const RuxUtils::RuxoContext& context) {
        return static_cast<const TraceContext&>(context).owner;
    }

    /// A context without a parent, a ray or channels.
    TraceContext* borrowContext() override;
    void returnContext(RuxUtils::RuxoContext* context) override;
    /// A context whose state is a copy of `state`, with empty light selects.
    TraceContext& takeContext(const RuxUtils::ShadingState& state);

    /// A set whose extra channels are black.
    RuxUtils::RenderChannelValues* takeChannels();
    void returnChannels(RuxUtils::RenderChannelValues* values) { spareChannels.push_back(values); }

    uint32_t newSerial() { return ++lastSerial ? lastSerial : ++lastSerial; }

    Renderer& renderer;

private:
    struct OwnedChannels {
        RuxUtils::RenderChannelValues values;
        std::vector<Color> colors;
    };

    const RuxUtils::RenderThreadData data;
    uint32_t lastSerial = 0;
    std::deque<TraceContext> contexts;
    std::vector<TraceContext*> spareContexts;
    std::deque<OwnedChannels> channelSets;
    std::vector<RuxUtils::RenderChannelValues*> spareChannels;
};

} // namespace standin

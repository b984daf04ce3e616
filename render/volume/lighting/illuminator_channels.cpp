// Which render channels IlluminatorRuxo asks of the march, and how it hands them to the renderer.
#include "platform/renderer/core.h"
#include "render/volume/lighting/channel_types.h"
#include "render/volume/lighting/illuminator_ruxo.h"
#include "volume/volume_shader.h"

using namespace RuxUtils;

namespace {

bool routesLighting(const RuxoContext& context) {
    return context.sequence->settings.flags.has(RenderFlag::routesLighting);
}

/// Writes light that comes from no light of the scene to the outputs that the settings name for it.
void routeLight(RuxoContext& context, LightSelectKind kind, const Color& light) {
    // Black light would change no sum, so the routes are not even looked up.
    if (light.sum() == 0.0f) return;
    const LightSelectRoute& route = context.sequence->settings.routeOf(kind);
    if (context.channels) {
        for (const ChannelId id : route.channels) context.channels->setChannelById(id, &light);
    }
    for (const int32_t select : route.lightSelects) {
        // With channels present the select is written to its own channel, under the renderer's
        // remapped index. Without them it is added to the context's light selects, where the
        // weight has to be applied at once.
        if (context.channels)
            context.channels->setChannel(context.renderer->getRemappedLightSelectIndex(select), &light);
        else
            context.lightSelects.add(select, light * context.lightSelectWeight);
        // The tree takes the light unweighted, and only for selects whose bit is set in the wanted
        // mask.
        if (context.lightSelectTree && (context.lightSelects.wanted & LightingResult::bitOf(select)))
            context.lightSelectTree->addLight(select, light);
    }
}

} // namespace

// Settles which outputs the march has to deliver, before it starts. The request for the diffuse
// colour comes ahead of the depth tests, because layers hit by secondary rays are shaded from it
// too.
void IlluminatorRuxo::begin() {
    if (!context) return;
    const bool isPrimitive = shader && !shader->flags.has(ShaderFlag::atmospheric);
    // Without a cache, a layer is lit when its hit is shaded, from the diffuse colour that the march leaves.
    if (isPrimitive && !shader->flags.has(ShaderFlag::lightCache)) request(OutputChannel::diffuse);

    const bool routes = routesLighting(*context);
    // Secondary rays go on only if lighting is routed, as their emission may have to be requested
    // as well. The second depth test stops them before the listed channels are considered.
    if (context->depth != 0 && !routes) return;
    const RuxoObjectList* list = RuxoObjectList::of(context->renderer, RuxoObjectList::renderChannelsID);
    if (!list) return;
    if (routes && list->findIndex(ChannelId::gi) >= 0) request(OutputChannel::emission);
    if (context->depth != 0) return;

    channelValue = {};
    requestListedChannels(*list);
    // Normals are requested just for camera rays of the image pass that have not bounced
    // diffusely.
    const bool seenDirectly = context->flags.has(RayFlag::camera) && context->pass == RenderPass::image &&
                              context->diffuseDepth == 0;
    if (isPrimitive && seenDirectly) request(OutputChannel::normal);
}

void IlluminatorRuxo::requestListedChannels(const RuxoObjectList& list) {
    for (int32_t i = 0, count = list.count(); i < count; ++i) {
        const RuxoObject* listed = list.at(i);
        if (!listed) continue;
        const auto found = std::ranges::find(renderChannelOf, ChannelId{listed->getType()});
        if (found == renderChannelOf.end()) continue;
        if (*found == ChannelId::objectColor && context->flags.has(RayFlag::shadow)) continue;
        // The table is indexed by OutputChannel, so the position of a match is the output itself:
        // `gi` is found at position 6 and requests output 6.
        request(static_cast<OutputChannel>(found - renderChannelOf.begin()));
    }
}

// Hands over what the march has collected. The own selects are cleared once added, so a second
// call does not add them again. Emission goes out by its route, because it has no entry in
// renderChannelOf and writeChannels would pass it by.
void IlluminatorRuxo::flushLightSelects() {
    if (!context) return;
    context->lightSelects.add(ownSelects, context->lightSelectWeight);
    ownSelects.clear();
    if (routesLighting(*context) && wants(OutputChannel::emission))
        routeLight(*context, LightSelectKind::emitted, channelValue[OutputChannel::emission]);
    if (context->channels) writeChannels();
}

void IlluminatorRuxo::writeChannels() {
    const bool routes = routesLighting(*context);
    for (size_t i = 0; i < renderChannelOf.size(); ++i) {
        const ChannelId id = renderChannelOf[i];
        if (!wants(static_cast<OutputChannel>(i))) continue;
        // With routing on, these two channels are left to the routes that the settings name, and
        // writing them here would interfere.
        if (routes && (id == ChannelId::lighting || id == ChannelId::gi)) continue;
        // Object colour has its own set of values, which may be null even where the context has
        // channels.
        RenderChannelValues* values =
            id == ChannelId::objectColor ? context->objectChannels : context->channels;
        if (values) values->setChannelById(id, &channelValue[i]);
    }
}

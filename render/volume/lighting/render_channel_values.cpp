/*
 * Resets, sums, composites and scales one set of render channel values: built-in fields, plus
 * extra channels that lie in a buffer described by a layout and are worked by their handlers.
 * `selectLayer` comes first and picks the starting values, zero for the sum in layer 0 and fully
 * transparent for other layers. `accumulate` then adds weighted samples or composites them front
 * to back. `flags` records whether a first sample was taken and which layer's defaults the buffer
 * holds, so that an untouched buffer need not be reset; accumulating extra channels or setting one
 * drops that stamp.
 */
#include "platform/renderer/render_channels.h"

#include <cstring>
#include <span>

namespace RuxUtils {

namespace {

constexpr uint32_t firstSampleTaken = 0x1;
// These bits lie above `firstSampleTaken`, so the two never mix. Zero here means that the buffer
// is not known to hold any layer's defaults.
constexpr uint32_t layerStampMask = 0x6;

using Descriptor = RenderChannelDescriptor;

std::span<const Descriptor> descriptorsOf(const RenderChannelLayout* layout) {
    // A null layout gives an empty span, so loops over it do nothing.
    return layout ? std::span(layout->descriptors, static_cast<size_t>(layout->count))
                  : std::span<const Descriptor>();
}

/// The weight of a channel that is not a colour.
float scalarWeight(const Color& weight) {
    constexpr float third = 1.0f / 3.0f;
    // A weight of (0.2, 0.4, 0.6) becomes 0.4.
    return weight.sum() * third;
}

template <typename T>
void copyInto(T& field, const void* value) {
    // The size comes from the field, so `value` must point to at least that many bytes of the
    // field's own type. It need not be aligned.
    std::memcpy(&field, value, sizeof field);
}

void setBuiltIn(RenderChannelValues& values, ChannelId id, const void* value) {
    switch (id) {
    case ChannelId::color: return copyInto(values.color, value);
    case ChannelId::alpha: return copyInto(values.alpha, value);
    case ChannelId::transparency: return copyInto(values.transparency, value);
    case ChannelId::background: return copyInto(values.background, value);
    case ChannelId::depth: return copyInto(values.depth, value);
    case ChannelId::renderId: return copyInto(values.renderId, value);
    case ChannelId::normal: return copyInto(values.normal, value);
    case ChannelId::alphaTransparency: return copyInto(values.alphaTransparency, value);
    case ChannelId::coverage: return copyInto(values.coverage, value);
    case ChannelId::atmosphere: return copyInto(values.atmosphere, value);
    default: return;
    }
}

void resetExtraChannels(RenderChannelValues& values, uint32_t layer) {
    const std::span<const Descriptor> descriptors = descriptorsOf(values.layout);
    if (descriptors.empty()) return;
    // A stored layer has a ready image of the whole buffer, so one copy replaces a handler call
    // for each channel.
    if (layer < RenderChannelLayout::storedLayers) {
        std::memcpy(values.buffer, values.layout->layerImages[layer],
                    static_cast<size_t>(values.layout->bufferSize));
        return;
    }
    for (auto channel = descriptors.rbegin(); channel != descriptors.rend(); ++channel)
        channel->handler->selectLayer(values.buffer + channel->offset, layer);
}

void accumulateExtraChannels(RenderChannelValues& values, const RenderChannelValues& source,
                             const Color& weight, AccumulateMode mode) {
    // The offsets come from the destination's layout but are applied to both buffers, so `source`
    // must be laid out the same way.
    for (const Descriptor& channel : descriptorsOf(values.layout)) {
        if (channel.flags.has(Descriptor::Flag::notAccumulated)) continue;
        void* sum = values.buffer + channel.offset;
        const void* added = source.buffer + channel.offset;
        // A plain colour is summed without a handler call, whatever `mode` says.
        if (channel.flags.has(Descriptor::Flag::plainColor))
            *static_cast<Color*>(sum) += *static_cast<const Color*>(added) * weight;
        else
            channel.handler->accumulate(sum, added, weight, values.flags & firstSampleTaken, mode);
    }
    // The buffer no longer holds a layer's defaults, so the next `selectLayer` has to reset it.
    values.flags &= ~layerStampMask;
}

void compositeBehind(RenderChannelValues& front, const RenderChannelValues& back) {
    // A front of colour 0.2 and transparency 0.5 over a back of 0.6 and 0.5 gives colour 0.2 + 0.6
    // * 0.5 = 0.5 and transparency 0.25. The transparencies are multiplied last; otherwise the
    // back would be dimmed by its own.
    front.color += back.color * front.transparency;
    front.background += back.background * front.transparency;
    front.atmosphere += back.atmosphere * front.transparency;
    front.alpha += back.alpha * front.alphaTransparency;
    front.transparency *= back.transparency;
    front.alphaTransparency *= back.alphaTransparency;
}

// These values cannot be composited, so samples taken front to back keep those of the nearest.
void takeFirstSample(RenderChannelValues& values, const RenderChannelValues& source) {
    values.renderId = source.renderId;
    values.normal = source.normal;
    values.depth = source.depth;
    values.coverage = source.coverage;
    values.flags |= firstSampleTaken;
}

// `addWeighted` and `scale` both walk this list, so a colour field missing from it would be
// neither summed nor scaled.
constexpr Color RenderChannelValues::*builtInColors[] = {&RenderChannelValues::color,
                                                         &RenderChannelValues::alpha,
                                                         &RenderChannelValues::background,
                                                         &RenderChannelValues::transparency,
                                                         &RenderChannelValues::alphaTransparency,
                                                         &RenderChannelValues::atmosphere};

void addWeighted(RenderChannelValues& sum, const RenderChannelValues& source, const Color& weight) {
    for (const auto channel : builtInColors) sum.*channel += source.*channel * weight;
    // An id cannot be averaged, so the first sample's stays. The test must come before the flag is
    // set below.
    if (!(sum.flags & firstSampleTaken)) sum.renderId = source.renderId;
    const float share = scalarWeight(weight);
    // The result is an average only if the weights add up to 1: depths 10 and 20 weighted 0.25 and
    // 0.75 give 17.5.
    sum.normal += source.normal * share;
    sum.depth += source.depth * share;
    sum.coverage += source.coverage * share;
    sum.flags |= firstSampleTaken;
}

} // namespace

void RenderChannelValues::selectLayer(uint32_t layer) {
    // Layers 0, 1 and 2 give 2, 4 and 6, so a stamp is never 0. Layer 3 gives 8, which lies
    // outside the mask and therefore always causes a reset.
    const uint32_t stamp = 2 * layer + 2;
    if ((flags & layerStampMask) != stamp) resetExtraChannels(*this, layer);
    // A higher layer's stamp would read as that of a stored one.
    flags = layer < RenderChannelLayout::storedLayers ? stamp : 0;

    const bool isSum = layer == 0;
    color = alpha = background = atmosphere = Color{};
    // A sum starts from 0 because samples are added to it; other layers start from 1 because
    // transparencies are multiplied in.
    transparency = alphaTransparency = Color(isSum ? 0.0f : 1.0f);
    renderId = -1;
    normal = Vector{};
    depth = isSum ? 0.0f : -largeFloat;
    coverage = isSum ? 0.0f : 1.0f;
}

void RenderChannelValues::accumulate(const RenderChannelValues& source, const Color& weight,
                                     AccumulateMode mode) {
    // Handlers are told whether a first sample was taken, so they must run before the built-in
    // step, which may set that flag.
    if (layout && layout->visitsExtraChannels) accumulateExtraChannels(*this, source, weight, mode);
    if (mode == AccumulateMode::weightedSum) return addWeighted(*this, source, weight);
    compositeBehind(*this, source);
    // Other compositing modes leave the id, normal, depth and coverage as they were.
    if (mode == AccumulateMode::behind && !(flags & firstSampleTaken)) takeFirstSample(*this, source);
}

void RenderChannelValues::scale(const Color& factor, AccumulateMode mode) {
    if (layout && layout->visitsExtraChannels) {
        for (const Descriptor& channel : descriptorsOf(layout))
            channel.handler->scale(buffer + channel.offset, factor, mode);
    }
    for (const auto channel : builtInColors) this->*channel *= factor;
    const float share = scalarWeight(factor);
    normal *= share;
    depth *= share;
    coverage *= share;
}

void RenderChannelValues::setChannel(int32_t index, const void* value) {
    if (!layout || index < 0 || index >= layout->count) return;
    const Descriptor& channel = layout->descriptors[index];
    // These two live in the built-in fields even when the layout lists them, so their buffer slot
    // is not written.
    if (channel.id == ChannelId::renderId || channel.id == ChannelId::depth)
        setBuiltIn(*this, channel.id, value);
    else
        channel.handler->set(buffer + channel.offset, value);
    flags &= ~layerStampMask;
}

void RenderChannelValues::setChannelById(ChannelId id, const void* value) {
    setBuiltIn(*this, id, value);
    if (!layout) return;
    const auto number = static_cast<int32_t>(id);
    // Ids from 1 to `lastListedId` have a list each. The others share list 0, which is why the
    // loop still compares ids.
    const bool hasOwnList = number >= 1 && number <= RenderChannelLayout::lastListedId;
    for (auto* link = layout->channelsById[hasOwnList ? static_cast<size_t>(number) : 0]; link;
         link = link->next) {
        const Descriptor& channel = layout->descriptors[link->descriptor];
        if (channel.id != id) continue;
        channel.handler->set(buffer + channel.offset, value);
        flags &= ~layerStampMask;
    }
}

} // namespace RuxUtils

/*
 * Lays out a render's colour channels in one buffer and adds colours to them by channel id. The
 * constructor registers the channels one by one, then points the layout at storage that the object
 * owns.
 */
#include "standin/renderer/channels.h"

using namespace RuxUtils;

namespace standin {

namespace {

class ColorHandler final : public RenderChannelHandler {
public:
    void selectLayer(void* value, uint32_t) const override { colorAt(value) = {}; }
    void set(void* value, const void* source) const override {
        colorAt(value) = *static_cast<const Color*>(source);
    }
    void accumulate(void* value, const void* source, const Color& weight, bool,
                    AccumulateMode) const override {
        colorAt(value) += *static_cast<const Color*>(source) * weight;
    }
    void scale(void* value, const Color& factor, AccumulateMode) const override { colorAt(value) *= factor; }

private:
    static Color& colorAt(void* value) { return *static_cast<Color*>(value); }
};

constexpr ColorHandler colorHandler;

} // namespace

Channels::Channels(std::span<const ChannelId> ids, int lightSelects) : lightSelects(lightSelects) {
    for (const ChannelId id : ids) add(id);
    for (int select = 0; select < lightSelects; ++select) add(ChannelId::lightSelect);

    // This has to follow the last `add`: only then is the buffer size final, and a growing
    // `descriptors` could move its elements away from the pointer stored below.
    blackImage.resize(static_cast<size_t>(layout.bufferSize));
    layout.layerImages.fill(blackImage.data());
    layout.descriptors = descriptors.data();
    layout.visitsExtraChannels = layout.count > 0;
}

void Channels::add(ChannelId id) {
    listed.emplace_back(id);
    descriptors.push_back({id, &colorHandler, layout.bufferSize, RenderChannelDescriptor::Flag::plainColor});
    // Each channel joins two linked lists, list 0 and that of its id, at the front. Two light
    // selects with indices 3 and 4 are thus visited as 4, then 3. The deque keeps earlier links at
    // their addresses as it grows.
    for (const size_t list : {size_t{0}, static_cast<size_t>(id)})
        layout.channelsById.at(list) =
            &links.emplace_back(RenderChannelLayout::Link{layout.count, layout.channelsById.at(list)});
    // Offsets stay at index times `sizeof(Color)`, which lets `colorsOf` view the buffer as an
    // array.
    layout.bufferSize += sizeof(Color);
    ++layout.count;
}

void addToChannel(RenderChannelValues* values, ChannelId id, const Color& color) {
    if (!values) return;
    for (auto* link = values->layout->channelsById[static_cast<size_t>(id)]; link; link = link->next)
        colorsOf(*values)[static_cast<size_t>(link->descriptor)] += color;
    values->flags = 0;
}

} // namespace standin

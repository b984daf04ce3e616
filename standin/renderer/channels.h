#pragma once

#include "platform/renderer/object_list.h"
#include "platform/renderer/render_channels.h"

#include <deque>
#include <span>
#include <vector>

namespace standin {

/// The render channels of a render, all of them colours: as plug-ins find them listed, and as their values
/// are laid out. The channels of the light selects come last.
class Channels final : public RuxUtils::RuxoObjectList {
public:
    Channels(std::span<const RuxUtils::ChannelId> ids, int lightSelects);
    Channels(const Channels&) = delete;

    RuxUtils::InterfaceID getInterfaceID() override { return renderChannelsID; }
    RuxUtils::PluginBase* getPlugin() override { return nullptr; }
    int32_t count() const override { return layout.count; }
    RuxUtils::RuxoObject* at(int32_t index) const override { return &listed[static_cast<size_t>(index)]; }

    const RuxUtils::RenderChannelLayout& getLayout() const { return layout; }
    int lightSelectCount() const { return lightSelects; }
    /// -1 for a light select that the render does not have.
    int32_t indexOfLightSelect(int32_t select) const {
        return select >= 0 && select < lightSelects ? count() - lightSelects + select : -1;
    }

private:
    struct Listed final : RuxUtils::RuxoObject {
        explicit Listed(RuxUtils::ChannelId id) : id(id) {}
        int32_t getType() const override { return static_cast<int32_t>(id); }
        RuxUtils::ChannelId id;
    };

    void add(RuxUtils::ChannelId id);

    const int lightSelects;
    mutable std::vector<Listed> listed;
    std::vector<RuxUtils::RenderChannelDescriptor> descriptors;
    std::deque<RuxUtils::RenderChannelLayout::Link> links;
    std::vector<std::byte> blackImage;
    RuxUtils::RenderChannelLayout layout;
};

/// The colours of a set that has the layout of a `Channels`, by descriptor index.
inline std::span<Color> colorsOf(RuxUtils::RenderChannelValues& values) {
    return {reinterpret_cast<Color*>(values.buffer), static_cast<size_t>(values.layout->count)};
}

/// Does nothing without a set, or without such a channel.
void addToChannel(RuxUtils::RenderChannelValues* values, RuxUtils::ChannelId id, const Color& color);

} // namespace standin

#pragma once

#include "foundation/ruxutils/grow_table.h"
#include "platform/host/interface_server.h"
#include "platform/renderer/light.h"

namespace RuxUtils {

class RuxoCore;

/// The renderer's side of a host light. The light's descriptor answers GetInterface with it.
class RuxRenderLight : public BaseInterface, public LightInterface {
public:
    static constexpr InterfaceId id{0xffff, 0x12122005};

    ~RuxRenderLight() override;

    /// Called before each render, while no ray is traced.
    virtual void prepareForRender(RuxoCore* /*core*/) {}

    void addRenderChannel(int32_t index, int32_t pathFilter) override;
    int32_t getRenderChannelsCount() override;
    int32_t getRenderChannel(int32_t position) override;

private:
    static constexpr int channelGrowthStep = 100;

    GrowTable<int32_t> renderChannels{channelGrowthStep};
};

} // namespace RuxUtils

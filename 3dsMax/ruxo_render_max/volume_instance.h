#pragma once

#include "3dsMax/ruxo_render_max/zorvane_instance.h"

class VolumeShaderRuxoMax;

/// The render instance of a simulator node. It belongs to its shader.
class VolumeShaderRuxoInstanceMax final : public ZorvaneRuxoInstanceMax {
public:
    explicit VolumeShaderRuxoInstanceMax(VolumeShaderRuxoMax& shader);

    /// Prepares the shader for the frame, when the simulator renders as a primitive.
    void frameBegin(Ticks time, RuxoCore* core) override;
    Vector getUVW(const RuxoContext& context, int32_t channel) override;

private:
    /// False when memory ran out.
    bool prepareShader(Ticks time);
    void takeMedium(RuxoCore& core);

    VolumeShaderRuxoMax& shader;
};

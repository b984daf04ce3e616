/*
 * Joins a host material to the renderer's shading, by referring to a Shadeable and handing itself
 * out as MaterialShading on request.
 */
#pragma once

#include "platform/host/material.h"
#include "platform/renderer/host_plugin/render_instance.h"

namespace standin {

/// Lets a node wear one of the renderer's materials.
class RendererMaterial final : public Material, public RuxUtils::MaterialShading {
public:
    explicit RendererMaterial(RuxUtils::Shadeable& shadeable) : shadeable(shadeable) {}

    void* GetInterface(uint64_t id) override {
        // The cast comes before the conversion to void*, because the MaterialShading base can lie
        // at another address than the whole object.
        return id == interfaceId ? static_cast<MaterialShading*>(this) : nullptr;
    }
    RuxUtils::Shadeable& getShadeable() override { return shadeable; }

private:
    // Not owned, so it has to outlive the material.
    RuxUtils::Shadeable& shadeable;
};

} // namespace standin

#pragma once

#include "platform/host/shade_context.h"
#include "platform/renderer/context.h"

namespace RuxUtils {

/// The shade context that the renderer hands to the host's materials, lights and atmospheric effects.
class RuxoShadeContext : public ShadeContext {
public:
    static constexpr ClassId classId{0x777f469e, 0x4b0675f2};

    /// The ray behind `context`. Null when there is no context, or it is another renderer's.
    static RuxoContext* rayContextOf(const ShadeContext* context) {
        if (!context || context->ClassID() != classId) return nullptr;
        return &static_cast<const RuxoShadeContext*>(context)->rayContext;
    }

    ClassId ClassID() const final { return classId; }

    RuxoContext& rayContext;

protected:
    explicit RuxoShadeContext(RuxoContext& rayContext) : rayContext(rayContext) {}
};

} // namespace RuxUtils

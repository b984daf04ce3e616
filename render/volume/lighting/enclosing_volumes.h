#pragma once

#include "foundation/zorutils/array.h"
#include "platform/renderer/context.h"

/// Finds the media around a point that no ray has led to, by counting the surfaces on a way out.
class EnclosingVolumeProbe {
public:
    /// Whether the context, or one that it descends from, is a probe's. Smoke is invisible to those.
    static bool isProbing(const RuxUtils::RuxoContext& context) {
        for (const RuxUtils::RuxoContext* link = &context; link; link = link->parent) {
            if (link->marker == marker) return true;
        }
        return false;
    }

    /// Replaces the media of `context` with those around the world point. It uses up the context's ray and
    /// hit. `skipped` may be null.
    void enterVolumesAround(const Vector& point, const RuxUtils::GenericPrimitive* skipped,
                            RuxUtils::RuxoContext& context);

private:
    static constexpr Vector marker{-1.0f, -2.0f, -4.0f};

    struct EnclosingVolume {
        RuxUtils::Volumetric* volume = nullptr;
        /// How many times more the way out leaves the medium than it enters it.
        int32_t count = 0;
    };

    void countCrossings(RuxUtils::RuxoContext& context);
    void countCrossing(RuxUtils::RuxoContext& context);
    void addGlobalMedia(RuxUtils::RuxoRenderer& renderer);
    void add(RuxUtils::Volumetric* volume, int32_t count);

    ZORUtils::ZorArray<EnclosingVolume> volumes;
};

#pragma once

#include "platform/host/core.h"

namespace RuxUtils {

/// The two classes under which the host knows the renderer.
inline constexpr ClassId rendererClassId{0x73bab286, 0x77f8fd0c};
inline constexpr ClassId secondRendererClassId{0x698a4b98, 0x4edd05f5};

inline bool isCurrentRenderer(ClassId classId) {
    const HostRenderer* renderer = hostCore().currentRenderer();
    return renderer && renderer->ClassID() == classId;
}

/// Whether the host's current renderer is of either class.
inline bool isRuxoCurrentRenderer() {
    return isCurrentRenderer(rendererClassId) || isCurrentRenderer(secondRendererClassId);
}

} // namespace RuxUtils

#pragma once

#include "platform/host/types.h"

#include <array>
#include <span>

class LightDesc;

namespace RuxUtils {

/// How the scene's lights treat one node.
struct LightRecord {
    /// Object to world and back, at shutter open and then at shutter close.
    std::array<Transform, 4> transforms{Transform::identity(), Transform::identity(), Transform::identity(),
                                        Transform::identity()};
    Box bounds = Box::empty();
    const char* name = "";
    Color color{1.0f};
    float scale = 1.0f;
    Interval validity = Interval::forever();
    Color wireColor{0.5f};
    bool receivesLight = true, receivesShadows = true, castsShadows = true, visible = true;
    /// The lights that shine on the node. The list is the renderer's, and lasts until it is next asked.
    std::span<LightDesc* const> lights;
};

} // namespace RuxUtils

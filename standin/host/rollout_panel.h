#pragma once

#include "platform/host/param_map.h"

#include <vector>

/// Rollouts stand side by side in `window`, each under its title. There are none on Linux.
class IRendParams {
public:
    void* window = nullptr;
    /// Whether a rollout is updated from inside each change of its block, or by a posted message.
    bool updatesAtOnce = false;
    /// The node that the user clicks on after pressing a pick button.
    INode* pickedNode = nullptr;
    std::vector<IParamMap2*> rollouts;
};

namespace standin {

/// The part of the host's window in which objects are edited.
struct RolloutPanel final : IObjParam, IRendParams {
    IRendParams* rolloutPanel() override { return this; }
};

} // namespace standin

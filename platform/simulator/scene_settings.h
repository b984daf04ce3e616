#pragma once

#include "platform/host/param_block.h"

/// The ids in the parameter block that holds the settings of all the scene's volumes.
namespace SceneSetting {

inline constexpr ParamId exportAsVolumeGrid = 0;
inline constexpr ParamId probabilisticShading = 1;
/// The only one that is a float.
inline constexpr ParamId gammaMultiplier = 2;
inline constexpr ParamId probabilisticSamples = 3;
inline constexpr ParamId probabilisticSamplesGI = 4;

} // namespace SceneSetting

/// `settings` may be null.
inline bool isProbabilisticShadingOn(const IParamBlock2* settings) {
    return settings && settings->getInt(SceneSetting::probabilisticShading) != 0;
}

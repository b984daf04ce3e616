#pragma once

#include "platform/host/param_block.h"

#include <optional>

inline constexpr int32_t noParam = -1;

/// The id of the parameter called `name` in the first of the object's blocks that has one, or `noParam`.
/// That block is stored in `*block`, unless `block` is null. `object` may be null.
int32_t findParamByName(Animatable* object, const char16_t* name, IParamBlock2** block);

/// The same, answering whether the parameter was found.
bool getParamIdByName(const char16_t* name, Animatable* object, IParamBlock2** block, int32_t& id);

/// The value of the parameter called `name`, if there is one.
std::optional<int32_t> readIntParam(Animatable* object, const char16_t* name, Ticks time = 0);
std::optional<float> readFloatParam(Animatable* object, const char16_t* name, Ticks time = 0);

#pragma once

#include <cstdint>
#include <string_view>

namespace RuxUtils {

/// The published lookup3 hash of little-endian data, with the initial value 0.
uint32_t hashlittle(std::string_view bytes);

} // namespace RuxUtils

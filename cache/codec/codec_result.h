#pragma once

#include <cstdint>

namespace ZORUtils {

/// The outcome of decoding a compressed channel.
enum class CodecResult : int64_t { ok = 0, jobsNotRun = 1, invalidData = 2, outOfMemory = 3 };

} // namespace ZORUtils

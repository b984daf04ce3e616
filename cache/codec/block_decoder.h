#pragma once

#include "cache/codec/byte_reader.h"
#include "cache/codec/codec_result.h"
#include "foundation/zorutils/array.h"

namespace ZORUtils {

/// Where a quantised block's integers are put together. They are unsigned so that their sums wrap.
using WorkBuffer = LargeArray<uint32_t>;

/// Decodes one block of raw, constant or quantised values to the start of `values`, which a failure
/// leaves untouched. A quantised block has 1 or 3 `dimensions`.
CodecResult decodeBlock(ByteReader input, int dimensions, std::span<float> values, WorkBuffer& work);

} // namespace ZORUtils

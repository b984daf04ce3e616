#pragma once

#include "cache/codec/byte_reader.h"
#include "cache/codec/codec_result.h"

namespace ZORUtils {

/// Decodes one block of raw, constant or quantised values to the start of `values`. A quantised block has 1
/// or 3 `dimensions`.
///
/// Its integers are put together in `work`, unsigned so that their sums wrap, and a failure leaves `values`
/// untouched. A block too large for `work` uses its own floats instead, which is much cheaper than as much
/// fresh memory again; when its symbols prove damaged, those floats are left zero.
CodecResult decodeBlock(ByteReader input, int dimensions, std::span<float> values, std::span<uint32_t> work);

} // namespace ZORUtils
